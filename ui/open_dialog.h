#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "editor_settings.h"
#include "state_folders.h"

class QFileDialog;
class QWidget;

namespace varnok {

// The open-file dialog. Filter is written as "description|pattern" pairs; ShowOpen tells a
// cancel apart from a choice, and FileName keeps the last choice from call to call. The dialog
// opens on the last choice for as long as the program runs; before the first, on the state loaded
// last in an earlier run (kept in the editor's settings), else in the first emulator's state
// folder that exists. Its sidebar lists the emulators' state folders, each named after its
// emulator.
class OpenDialog : public QObject {
  Q_OBJECT

 public:
  explicit OpenDialog(QWidget* owner);

  QString Filter;
  const QString& FileName() const { return m_fileName; }

  // True when a file was chosen (FileName is then that file); false when the user cancelled.
  bool ShowOpen();

  // Takes path as the choice, as if it had been picked in the dialog; FileName shows its name.
  void choose(const std::filesystem::path& path);

  // The chosen file as the system names it. FileName is text, which holds a name from the command
  // line or a drop only as far as the name is UTF-8; this holds its very bytes.
  const std::filesystem::path& chosenPath() const { return m_path; }

  // Whether the choice came from the dialog with a name that may not be the file's: Qt's dialog
  // hands over names as text, and a name that is not UTF-8 comes out with U+FFFD in its place.
  bool choiceMayMisnameTheFile() const;

  // A state was loaded: the dialog starts on it in the next run.
  void rememberLoaded(const std::filesystem::path& state);

  // Where the next showing opens: a file (its folder, with it selected) or a folder; empty for
  // where the platform puts it.
  QString startPath() const;
  // The emulators' state folders that exist, for the sidebar.
  std::vector<EmulatorFolder> sidebar() const;

  // Tests keep their settings and emulators apart from the player's.
  void setSettings(EditorSettings settings) { m_settings = std::move(settings); }
  using FolderFinder = std::function<std::vector<EmulatorFolder>()>;
  void setFolderFinder(FolderFinder finder) { m_findFolders = std::move(finder); }

  // "Genecyst States (*.gs*)|*.gs*" becomes "Genecyst States (*.gs*)" for Qt, which reads the
  // patterns from the parentheses.
  static QString qtFilter(const QString& filter);

  // Tests answer the dialog here instead of a person; it gets the owner, the Qt filter and the
  // file to open on (empty before the first choice), and returns the chosen path, or nothing
  // for a cancel.
  using Chooser = std::function<std::optional<QString>(QWidget* owner, const QString& filter,
                                                       const QString& start)>;
  void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

 private:
  QWidget* m_owner;
  QString m_fileName;
  std::filesystem::path m_path;
  bool m_chosenInDialog = false;
  Chooser m_chooser;
  std::optional<EditorSettings> m_settings;  // made on first use: the start reads no file
  FolderFinder m_findFolders;
};

// Sets up Qt's file dialog as Load shows it: one existing local file, the icon in the sizes a title
// bar shows, and, when an emulator's folder is among them, the folders in the sidebar, each named
// after its emulator (which takes Qt's own dialog, as the platforms' take no places from Qt).
void prepareFileDialog(QFileDialog& dialog, const std::vector<EmulatorFolder>& sidebar);

}  // namespace varnok
