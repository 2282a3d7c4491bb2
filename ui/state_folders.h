#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace varnok {

// The name the sidebar gives the folder the editor was started in.
inline const QString WorkingFolderName = QStringLiteral("Working folder");

// A folder where an emulator keeps its states, named after the emulator for the Load dialog.
struct EmulatorFolder {
  QString emulator;  // "RetroArch", "BlastEm: Varnok (USA)", "Mednafen", "Working folder"
  QString path;
  friend bool operator==(const EmulatorFolder&, const EmulatorFolder&) = default;
};

// Where to look for each emulator on this machine, as each system places them by default.
struct EmulatorLookup {
  QString home;  // what "~" stands for in RetroArch's configuration
  // RetroArch's configuration files, in the order it reads them; its states go where the first
  // that exists says (savestate_directory), else into "states" beside it.
  QStringList retroArchConfigs;
  QString blastEmData;     // BlastEm keeps each game's states in a folder of its own here
  QString mednafenStates;  // Mednafen's "mcs"
  QString workingFolder;
};

// From this user's environment (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, MEDNAFEN_HOME on Linux;
// USERPROFILE, APPDATA, LOCALAPPDATA, MEDNAFEN_HOME on Windows) and the working folder. One file
// per system.
EmulatorLookup emulatorLookupOfThisUser();

// The state folders of lookup that exist, the emulators' first and the working folder last.
std::vector<EmulatorFolder> emulatorStateFolders(const EmulatorLookup& lookup);

// What retroarch.cfg's savestate_directory says, as a folder: "~" is the home folder, ":" and a
// relative name start at the folder of the file; nothing when the line is missing or "default".
QString retroArchStateFolder(const QString& configFile, const QString& home);

}  // namespace varnok
