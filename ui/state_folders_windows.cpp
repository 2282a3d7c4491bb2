#include <QDir>

#include "state_folders.h"

namespace varnok {

EmulatorLookup emulatorLookupOfThisUser() {
  const QString roaming = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
  const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
  const QString mednafen = QDir::fromNativeSeparators(qEnvironmentVariable("MEDNAFEN_HOME"));
  EmulatorLookup lookup;
  // RetroArch reads "~" as the user's profile folder.
  lookup.home = QDir::fromNativeSeparators(qEnvironmentVariable("USERPROFILE", QDir::homePath()));
  if (!roaming.isEmpty())
    lookup.retroArchConfigs << roaming + QStringLiteral("/RetroArch/retroarch.cfg");
  // RetroArch's own installer puts it, configuration and states included, in one folder.
  lookup.retroArchConfigs << QStringLiteral("C:/RetroArch-Win64/retroarch.cfg");
  if (!local.isEmpty()) lookup.blastEmData = local + QStringLiteral("/blastem");
  // Mednafen keeps its files beside its program unless MEDNAFEN_HOME says otherwise.
  if (!mednafen.isEmpty()) lookup.mednafenStates = mednafen + QStringLiteral("/mcs");
  lookup.workingFolder = QDir::currentPath();
  return lookup;
}

}  // namespace varnok
