#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>

#include "qt_state_file_host.h"
#include "savestate/backups.h"
#include "savestate/editor_state.h"
#include "savestate/state_file.h"
#include "savestate/state_restore.h"
#include "savestate/state_saving.h"
#include "user_messages.h"

class QAction;

namespace varnok {

struct BackupEntry;
class CharacterPage;
class OpenDialog;
class StateFileWatcher;
class TabStrip;

// The editor window: the menus with every command, the 30 character tabs and the page.
class frmEditor : public QMainWindow {
  Q_OBJECT

 public:
  explicit frmEditor(EditorState& state, QWidget* parent = nullptr);
  ~frmEditor() override;

  // On when the money item's caption ends in "ON "; the caption is the switch's only state.
  bool MoneySwitch() const;

  OpenDialog& OSdlg() { return *m_dialog; }
  void setMessages(std::unique_ptr<UserMessages> messages) { m_messages = std::move(messages); }
  void setBackups(StateBackups backups) {
    m_saving.reset();
    m_backups = std::move(backups);
  }
  // Tests put a file layer with faults in; the window keeps only a reference.
  void setFileSystem(FileSystem& files);
  void setReplaceFiles(ReplacementFiles& files) { m_replaceFiles = &files; }

  // The Load command with path taken as chosen in the dialog: a state named on the command line or
  // dropped on the window is loaded here, by the name exactly as it came.
  void LoadFile(const std::filesystem::path& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildShortcuts();
  void catchDroppedFiles();
  void loadChosenFile();
  void followChangedFile();
  // Saved: the watcher knows what the save left. Cancelled: the player cancelled at the backup
  // question, and nothing was written. A save that fails throws StateFileError.
  SaveOutcome saveInto(const std::filesystem::path& path, IfChangedOnDisk ifChanged);
  FailureText describeLoadFailure(const StateFileError& error) const;
  StateSaving& saving();
  void takeFromBackup(const PartyBlock& party, const std::vector<std::size_t>& characters);
  bool putBackWhole(const BackupEntry& backup);

  void mnuFileLoadClick();
  void mnuFileSaveClick();
  void mnuFileBackupsClick();
  void mnuFileExitClick();
  void mnuMoneyClick();
  void mnuFileAboutClick();
  void tbsOptionsClick();

  EditorState& m_state;
  QtStateFileHost m_host;
  FileSystem* m_files = &systemFileSystem();
  ReplacementFiles* m_replaceFiles = &systemReplacementFiles();
  std::unique_ptr<UserMessages> m_messages;
  // Made at the first save: finding the data folder would cost the start for nothing.
  std::optional<StateBackups> m_backups;
  std::optional<StateSaving> m_saving;
  OpenDialog* m_dialog = nullptr;
  // The file the Load command, a drop or the command line chose last, as the system names it;
  // Save goes there while no state has been read. A name that came through the dialog as text
  // may not be the file's own (a name that is not UTF-8).
  std::filesystem::path m_curFile;
  bool m_curFileMayBeMisnamed = false;
  TabStrip* m_tbsOptions = nullptr;
  CharacterPage* m_picOptions = nullptr;
  QAction* m_mnuMoney = nullptr;
  StateFileWatcher* m_watcher = nullptr;
  bool m_placed = false;
};

}  // namespace varnok
