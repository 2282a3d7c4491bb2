#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace varnok {

// Qt's file dialog keeps its folder, history and view in the settings of the organisation
// "QtProject", whichever program shows it: on Windows under HKEY_CURRENT_USER\Software\QtProject,
// which no uninstaller of the editor's could take back, since every Qt program shares it. While
// one of these lives around a dialog, what the dialog writes there is taken back when it goes:
// Qt's shared settings are left as they were found, and a place they did not have before the
// dialog is removed again. The editor keeps no choice from one run to the next.
class SharedDialogSettingsKept {
 public:
  SharedDialogSettingsKept();
  ~SharedDialogSettingsKept();
  SharedDialogSettingsKept(const SharedDialogSettingsKept&) = delete;
  SharedDialogSettingsKept& operator=(const SharedDialogSettingsKept&) = delete;

 private:
  bool m_placeExisted = false;
  bool m_groupExisted = false;
  QMap<QString, QVariant> m_group;
};

}  // namespace varnok
