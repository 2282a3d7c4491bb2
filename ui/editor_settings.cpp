/*
 * Stores one path as text in an INI file; each read or write opens its own QSettings on m_file, so
 * no settings object outlives a call.
 */
#include "editor_settings.h"

#include <QSettings>
#include <QStandardPaths>

#include "paths.h"

namespace varnok {

namespace {

const QString LastStateKey = QStringLiteral("Load/lastState");

}  // namespace

EditorSettings::EditorSettings(QString file)
    : m_file(file.isEmpty() ? defaultFile() : std::move(file)) {}

QString EditorSettings::defaultFile() {
  // Qt builds this folder from the application and organization names, so those must be set first.
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/settings.ini");
}

std::optional<std::filesystem::path> EditorSettings::lastState() const {
  const QSettings settings(m_file, QSettings::IniFormat);
  const QString state = settings.value(LastStateKey).toString();
  // A missing file or key also reads as empty.
  if (state.isEmpty()) return std::nullopt;
  return toPath(state);
}

void EditorSettings::setLastState(const std::filesystem::path& state) {
  QSettings settings(m_file, QSettings::IniFormat);
  // A load of the same state again writes nothing.
  if (settings.value(LastStateKey).toString() != fromPath(state))
    settings.setValue(LastStateKey, fromPath(state));
}

}  // namespace varnok
