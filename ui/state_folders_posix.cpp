#include <QDir>

#include "state_folders.h"

namespace varnok {

namespace {

// An XDG folder as its variable names it, else its default under the home folder.
QString xdgFolder(const char* variable, const QString& home, const char* fallback) {
  const QString set = qEnvironmentVariable(variable);
  return set.isEmpty() ? home + QLatin1String(fallback) : set;
}

}  // namespace

EmulatorLookup emulatorLookupOfThisUser() {
  const QString home = QDir::homePath();
  const QString config = xdgFolder("XDG_CONFIG_HOME", home, "/.config");
  const QString data = xdgFolder("XDG_DATA_HOME", home, "/.local/share");
  const QString mednafen =
      qEnvironmentVariable("MEDNAFEN_HOME", home + QStringLiteral("/.mednafen"));
  EmulatorLookup lookup;
  lookup.home = home;
  lookup.retroArchConfigs = {
      config + QStringLiteral("/retroarch/retroarch.cfg"),
      // RetroArch from Flathub keeps its own configuration folder.
      home + QStringLiteral("/.var/app/org.libretro.RetroArch/config/retroarch/retroarch.cfg")};
  lookup.blastEmData = data + QStringLiteral("/blastem");
  lookup.mednafenStates = mednafen + QStringLiteral("/mcs");
  lookup.workingFolder = QDir::currentPath();
  return lookup;
}

}  // namespace varnok
