#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

class QWidget;

namespace varnok {

// The open-file dialog. Filter is written as "description|pattern" pairs; ShowOpen tells a
// cancel apart from a choice, and FileName keeps the last choice from call to call. The dialog
// opens on the last choice for as long as the program runs; the editor keeps no choice from one
// run to the next.
class OpenDialog : public QObject {
  Q_OBJECT

 public:
  explicit OpenDialog(QWidget* owner);

  QString Filter;
  const QString& FileName() const { return m_fileName; }

  // True when a file was chosen (FileName is then that file); false when the user cancelled.
  bool ShowOpen();

  // Takes fileName as the choice, as if it had been picked in the dialog.
  void choose(const QString& fileName) { m_fileName = fileName; }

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
  Chooser m_chooser;
};

}  // namespace varnok
