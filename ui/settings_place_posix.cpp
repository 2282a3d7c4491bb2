#include "settings_place.h"

#include <QFile>
#include <QSettings>

namespace varnok {

bool settingsPlaceExists(const QSettings& settings) { return QFile::exists(settings.fileName()); }

void removeEmptySettingsPlace(QSettings& settings) {
  settings.sync();
  if (settings.allKeys().isEmpty()) QFile::remove(settings.fileName());
}

}  // namespace varnok
