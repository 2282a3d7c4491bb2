#pragma once

class QSettings;

namespace varnok {

// Where a QSettings of the user's keeps its values: a file (~/.config/ORGANISATION.conf) or, on
// Windows, a registry key (HKEY_CURRENT_USER\Software\ORGANISATION\...).
bool settingsPlaceExists(const QSettings& settings);
// Removes the place once it holds nothing, with a parent key left empty by it on Windows.
void removeEmptySettingsPlace(QSettings& settings);

}  // namespace varnok
