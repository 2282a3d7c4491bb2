/*
 * Copies the dialog's settings group on construction; the destructor clears the group and writes
 * the copy back, so added keys vanish and changed ones revert.
 */
#include "shared_dialog_settings.h"

#include <QSettings>
#include <QStringList>

#include "settings_place.h"

namespace varnok {

namespace {

const QString QtOrganization = QStringLiteral("QtProject");
const QString DialogGroup = QStringLiteral("FileDialog");

}  // namespace

SharedDialogSettingsKept::SharedDialogSettingsKept()
    : m_placeExisted(settingsPlaceExists(QtOrganization)) {
  QSettings shared(QSettings::UserScope, QtOrganization);
  m_groupExisted = shared.childGroups().contains(DialogGroup);
  shared.beginGroup(DialogGroup);
  for (const QString& key : shared.allKeys()) m_group.insert(key, shared.value(key));
}

SharedDialogSettingsKept::~SharedDialogSettingsKept() {
  {
    // The inner scope ends this object before the emptiness check below: its destructor writes
    // pending changes out, which could otherwise land after the place was removed.
    QSettings shared(QSettings::UserScope, QtOrganization);
    shared.remove(DialogGroup);
    if (m_groupExisted) {
      shared.beginGroup(DialogGroup);
      for (auto value = m_group.cbegin(); value != m_group.cend(); ++value)
        shared.setValue(value.key(), value.value());
      shared.endGroup();
    }
  }
  if (!m_placeExisted) removeEmptySettingsPlace(QtOrganization);
}

}  // namespace varnok
