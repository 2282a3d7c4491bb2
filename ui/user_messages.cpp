#include "user_messages.h"

#include <QMessageBox>
#include <QPushButton>

#include "paths.h"
#include "savestate/state_file.h"

namespace varnok {

namespace {

QString caption() { return QStringLiteral("Varnok Save State Editor"); }

}  // namespace

void MessageBoxes::showFailure(const FailureText& failure) {
  QMessageBox box(QMessageBox::Warning, caption(), failure.text, QMessageBox::Ok, m_owner);
  box.setInformativeText(failure.reason);
  box.setDetailedText(failure.details);
  box.exec();
}

bool MessageBoxes::confirmOverwrite(const FailureText& question) {
  QMessageBox box(QMessageBox::Question, caption(), question.text, QMessageBox::NoButton, m_owner);
  box.setInformativeText(question.reason);
  box.setDetailedText(question.details);
  QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == overwrite;
}

FailureText describe(const StateFileError& error) {
  const QString path = fromPath(error.path());
  const QString name = fromPath(error.path().filename());
  const bool loading = error.action() == FileAction::Load;
  FailureText text;
  text.text = (loading ? QStringLiteral("The state file \u201C%1\u201D could not be loaded.")
                       : QStringLiteral("The state file \u201C%1\u201D could not be saved."))
                  .arg(name);
  QString reason = QString::fromStdString(error.reason());
  if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
  text.reason = reason + QLatin1Char('.');
  text.details = QStringLiteral("File: %1\nReason: %2 (%3 %4)")
                     .arg(path, QString::fromStdString(reasonText(error.code())),
                          QString::fromLatin1(error.code().category().name()))
                     .arg(error.code().value());
  return text;
}

}  // namespace varnok
