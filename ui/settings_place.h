#pragma once

class QString;

namespace varnok {

// Where the user's settings of an organisation are kept: a file (~/.config/ORGANISATION.conf) or,
// on Windows, a registry key (HKEY_CURRENT_USER\Software\ORGANISATION\OrganizationDefaults).
bool settingsPlaceExists(const QString& organization);
// Removes the place once it holds nothing, with the organisation's key on Windows once that is
// empty too. No QSettings of the organisation may be open meanwhile.
void removeEmptySettingsPlace(const QString& organization);

}  // namespace varnok
