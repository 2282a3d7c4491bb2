#include "settings_place.h"

#include <QSettings>
#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnok {

namespace {

// QSettings names its key as "\HKEY_CURRENT_USER\Software\...": the part under the hive.
QString keyUnderTheUser(const QString& organization) {
  const QString prefix = QStringLiteral("\\HKEY_CURRENT_USER\\");
  const QString name = QSettings(QSettings::UserScope, organization).fileName();
  return name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : QString();
}

const wchar_t* wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

// Deletes the key when it has neither a value nor a subkey; RegDeleteKeyW alone would take a
// key's values with it.
bool deleteIfEmpty(const QString& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(key), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  DWORD subkeys = 0;
  DWORD values = 0;
  const LONG read = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                     &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(handle);
  if (read != ERROR_SUCCESS || subkeys != 0 || values != 0) return false;
  return RegDeleteKeyW(HKEY_CURRENT_USER, wide(key)) == ERROR_SUCCESS;
}

}  // namespace

bool settingsPlaceExists(const QString& organization) {
  const QString key = keyUnderTheUser(organization);
  HKEY handle = nullptr;
  if (key.isEmpty() ||
      RegOpenKeyExW(HKEY_CURRENT_USER, wide(key), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

void removeEmptySettingsPlace(const QString& organization) {
  QString key = keyUnderTheUser(organization);
  // The organisation's own key goes too once it is empty, but never Software itself.
  while (key.count(QLatin1Char('\\')) >= 1 && deleteIfEmpty(key))
    key.truncate(key.lastIndexOf(QLatin1Char('\\')));
}

}  // namespace varnok
