#include "open_dialog.h"

#include <QFileDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include "icons.h"
#include "paths.h"
#include "shared_dialog_settings.h"

namespace varnok {

namespace {

// Given a file, Qt's dialog opens in its folder with its name selected. The dialog is the one
// QFileDialog::getOpenFileName makes (the platform's own where there is one), made here so that it
// carries the icon it inherits only in the sizes a title bar shows: on X11 Qt converts every size
// of a new window's icon and sends it to the display, and the editor's pictures up to 256 pixels
// (a third of a megabyte) would go out at every Load, between the key press and the first frame.
std::optional<QString> askThePlatform(QWidget* owner, const QString& filter, const QString& start) {
  // Declared first, so it takes back what the dialog writes as the dialog goes.
  const SharedDialogSettingsKept kept;
  QFileDialog dialog(owner, QString(), start, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setSupportedSchemes({QStringLiteral("file")});
  dialog.setWindowIcon(titleBarIcon(dialog.windowIcon()));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> chosen = dialog.selectedUrls();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front().toLocalFile();
}

}  // namespace

OpenDialog::OpenDialog(QWidget* owner) : QObject(owner), m_owner(owner), m_chooser(askThePlatform) {
  setObjectName(QStringLiteral("OSdlg"));
}

QString OpenDialog::qtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    // Qt takes the patterns from the last parentheses; add them when the description has none.
    entries << (description.contains(pattern)
                    ? description
                    : description + QStringLiteral(" (") +
                          QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                          QLatin1Char(')'));
  }
  return entries.join(QStringLiteral(";;"));
}

bool OpenDialog::ShowOpen() {
  const std::optional<QString> chosen = m_chooser(m_owner, qtFilter(Filter), m_fileName);
  if (!chosen) return false;
  m_fileName = *chosen;
  m_path = toPath(m_fileName);
  m_chosenInDialog = true;
  return true;
}

void OpenDialog::choose(const std::filesystem::path& path) {
  m_path = path;
  m_fileName = fromPath(path);
  m_chosenInDialog = false;
}

bool OpenDialog::choiceMayMisnameTheFile() const {
  return m_chosenInDialog && m_fileName.contains(QChar::ReplacementCharacter);
}

}  // namespace varnok
