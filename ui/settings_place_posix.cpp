/*
 * Asks QSettings for the path of an organisation's user settings file, to test that it exists or
 * delete it once no keys remain.
 */
#include "settings_place.h"

#include <QFile>
#include <QSettings>
#include <QString>

namespace varnok {

namespace {

QString placeOf(const QString& organization) {
  return QSettings(QSettings::UserScope, organization).fileName();
}

}  // namespace

bool settingsPlaceExists(const QString& organization) {
  return QFile::exists(placeOf(organization));
}

void removeEmptySettingsPlace(const QString& organization) {
  QString place;
  {
    const QSettings settings(QSettings::UserScope, organization);
    if (!settings.allKeys().isEmpty()) return;
    place = settings.fileName();
  }
  // Runs after the block has destroyed the QSettings; a missing file only makes remove return
  // false.
  QFile::remove(place);
}

}  // namespace varnok
