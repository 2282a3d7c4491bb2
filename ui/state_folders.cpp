/*
 * Turns an EmulatorLookup into a list of folders found on disk. emulatorStateFolders tests each
 * place in turn, so unset or missing ones drop out. For RetroArch it has retroArchStateFolder
 * parse the configuration, and an empty answer selects "states" beside that file.
 */
#include "state_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace varnok {

namespace {

// A configuration file larger than this is no RetroArch configuration.
constexpr qint64 MostConfigBytes = qint64{1024} * 1024;

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString retroArchStateFolder(const QString& configFile, const QString& home) {
  QFile file(configFile);
  // A missing file has size 0, passes the size test and then fails to open, giving the same empty
  // result.
  if (file.size() > MostConfigBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  static const QRegularExpression line(
      QStringLiteral("^\\s*savestate_directory\\s*=\\s*\"?([^\"]*)\"?\\s*$"));
  QString value;
  while (!file.atEnd()) {
    const QRegularExpressionMatch found = line.match(QString::fromUtf8(file.readLine()));
    if (found.hasMatch()) value = found.captured(1).trimmed();  // the last line counts
  }
  if (value.isEmpty() || value == QLatin1String("default")) return {};
  const QDir configFolder = QFileInfo(configFile).absoluteDir();
  if (value.startsWith(QLatin1Char('~'))) return QDir::cleanPath(home + value.mid(1));
  // Leading separators must go, or filePath would take the rest as absolute: ":/states" in
  // /cfg/retroarch.cfg gives /cfg/states, not /states.
  if (value.startsWith(QLatin1Char(':'))) {
    QString rest = value.mid(1);
    while (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\')))
      rest.remove(0, 1);
    return QDir::cleanPath(configFolder.filePath(rest));
  }
  // filePath returns an absolute value unchanged, so only relative names are joined to the
  // configuration's folder.
  return QDir::cleanPath(configFolder.filePath(value));
}

std::vector<EmulatorFolder> emulatorStateFolders(const EmulatorLookup& lookup) {
  std::vector<EmulatorFolder> folders;
  for (const QString& config : lookup.retroArchConfigs) {
    if (!QFileInfo(config).isFile()) continue;
    QString states = retroArchStateFolder(config, lookup.home);
    if (states.isEmpty())
      states = QFileInfo(config).absoluteDir().filePath(QStringLiteral("states"));
    if (isFolder(states)) folders.push_back({QStringLiteral("RetroArch"), QDir::cleanPath(states)});
    // The first existing configuration decides alone, even when its state folder is missing and
    // nothing was added.
    break;
  }
  if (isFolder(lookup.blastEmData)) {
    const QDir data(lookup.blastEmData);
    for (const QString& game : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      folders.push_back({QStringLiteral("BlastEm: ") + game, QDir::cleanPath(data.filePath(game))});
  }
  if (isFolder(lookup.mednafenStates))
    folders.push_back({QStringLiteral("Mednafen"), QDir::cleanPath(lookup.mednafenStates)});
  if (isFolder(lookup.workingFolder))
    folders.push_back({WorkingFolderName, QDir::cleanPath(lookup.workingFolder)});
  return folders;
}

}  // namespace varnok
