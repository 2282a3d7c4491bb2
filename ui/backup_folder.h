#pragma once

#include <filesystem>

namespace varnok {

// Where the copies of states are kept: backups/ in the editor's own data folder for this user,
// never beside the state, where the emulator and the Load dialog would show them. Needs the
// program's name set (describeProgram).
std::filesystem::path backupFolder();

}  // namespace varnok
