#include "user_messages.h"

#include <string>
#include <system_error>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "paths.h"
#include "project_facts.h"
#include "savestate/backups.h"
#include "savestate/state_file.h"
#include "savestate/state_restore.h"

namespace varnok {

namespace {

QString caption() { return QString::fromLatin1(DisplayName); }

// The reason in the details. A reason from the system carries its number, which is how a search
// or a forum knows it; the editor's own reasons are sentences that need no number.
QString detailedReason(const std::error_code& code) {
  QString reason = QString::fromStdString(reasonText(code));
  if (code.category() != std::generic_category() && code.category() != std::system_category())
    return reason;
  return reason + QStringLiteral(" (system error %1)").arg(code.value());
}

QString sentence(const std::string& reason) {
  QString text = QString::fromStdString(reason);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// A file name or a system reason is shown as the characters it holds: in the automatic format a
// name such as "<img src=p>.gs0" would be rendered, and the label would even open the file p.
// The informative label does not follow the box's own format, so every label is set.
void setPlainTexts(QMessageBox& box, const FailureText& texts) {
  box.setTextFormat(Qt::PlainText);
  box.setText(texts.text);
  box.setInformativeText(texts.reason);
  box.setDetailedText(texts.details);  // a plain-text editor already
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

}  // namespace

void MessageBoxes::showFailure(const FailureText& failure) {
  QMessageBox box(QMessageBox::Warning, caption(), QString(), QMessageBox::Ok, m_owner);
  setPlainTexts(box, failure);
  box.exec();
}

void MessageBoxes::showNote(const FailureText& note) {
  QMessageBox box(QMessageBox::Information, caption(), QString(), QMessageBox::Ok, m_owner);
  setPlainTexts(box, note);
  box.exec();
}

bool MessageBoxes::confirmOverwrite(const FailureText& question) {
  QMessageBox box(QMessageBox::Question, caption(), QString(), QMessageBox::NoButton, m_owner);
  setPlainTexts(box, question);
  QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == overwrite;
}

bool MessageBoxes::confirmSaveWithoutBackup(const FailureText& question) {
  QMessageBox box(QMessageBox::Warning, caption(), QString(), QMessageBox::NoButton, m_owner);
  setPlainTexts(box, question);
  QPushButton* save =
      box.addButton(QStringLiteral("Save &without backup"), QMessageBox::DestructiveRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == save;
}

bool MessageBoxes::confirmRestore(const FailureText& question) {
  QMessageBox box(QMessageBox::Question, caption(), QString(), QMessageBox::NoButton, m_owner);
  setPlainTexts(box, question);
  QPushButton* putBack = box.addButton(QStringLiteral("&Put it back"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == putBack;
}

FailureText describe(const RestoreError& error) {
  FailureText text;
  text.text = error.stateReplaced()
                  ? QStringLiteral(
                        "The state file \u201C%1\u201D was put back from the backup, "
                        "but not for sure.")
                        .arg(fromPath(error.state().filename()))
                  : QStringLiteral(
                        "The state file \u201C%1\u201D could not be put back from the "
                        "backup.")
                        .arg(fromPath(error.state().filename()));
  QString reason = QString::fromStdString(error.reason());
  if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
  text.reason = reason + QLatin1Char('.');
  text.details = QStringLiteral("File: %1\nBackup: %2\nReason: %3 (%4 %5)")
                     .arg(QDir::toNativeSeparators(fromPath(error.state())),
                          QDir::toNativeSeparators(fromPath(error.backup())),
                          QString::fromStdString(reasonText(error.code())),
                          QString::fromLatin1(error.code().category().name()),
                          QString::number(error.code().value()));
  return text;
}

FailureText describe(const BackupError& error) {
  FailureText text;
  text.text = QStringLiteral("No backup of the state file \u201C%1\u201D could be made.")
                  .arg(fromPath(error.state().filename()));
  text.reason = sentence(error.reason()) +
                QStringLiteral(". Save without a backup, or cancel and keep the file as it is?");
  text.details =
      QStringLiteral("File: %1\nBackup folder: %2\nReason: %3")
          .arg(fromPath(error.state()), fromPath(error.folder()), detailedReason(error.code()));
  return text;
}

FailureText describe(const StateFileError& error) {
  // A name chosen in Qt's dialog has forward slashes; on Windows the details show the path as the
  // system writes it.
  const QString path = QDir::toNativeSeparators(fromPath(error.path()));
  const QString name = fromPath(error.path().filename());
  const bool loading = error.action() == FileAction::Load;
  FailureText text;
  text.text = (loading ? QStringLiteral("The state file \u201C%1\u201D could not be loaded.")
                       : QStringLiteral("The state file \u201C%1\u201D could not be saved."))
                  .arg(name);
  text.reason = sentence(error.reason()) + QLatin1Char('.');
  // One arg for both, so a "%1" in a folder's name stays as it is.
  text.details = QStringLiteral("File: %1\nReason: %2").arg(path, detailedReason(error.code()));
  return text;
}

FailureText describeOverwriteQuestion(const StateFileError& error) {
  FailureText text = describe(error);
  text.text = QStringLiteral("Overwrite the characters in \u201C%1\u201D?")
                  .arg(fromPath(error.path().filename()));
  text.reason += QStringLiteral(
      " Overwrite the characters in the file with the ones in the editor, or cancel and keep the "
      "file as it is?");
  return text;
}

FailureText describeOneFileAtATime(const std::filesystem::path& taken, qsizetype dropped) {
  FailureText text;
  text.text = QStringLiteral("The editor opens one state file at a time.");
  text.reason =
      QStringLiteral("Of the %1 files dropped together, it took the first: \u201C%2\u201D.")
          .arg(QString::number(dropped), fromPath(taken.filename()));
  text.details = QStringLiteral("File: %1").arg(QDir::toNativeSeparators(fromPath(taken)));
  return text;
}

}  // namespace varnok
