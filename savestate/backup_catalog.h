#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "backup_files.h"

namespace varnok {

// One backup of a state as the backups window lists it.
struct BackupEntry {
  std::filesystem::path path;
  std::int64_t madeUtcSeconds = 0;  // the moment in its name
  bool firstCopy = false;           // kept for good: pruning never removes it
  std::uint64_t size = 0;           // 0 when the system cannot say
};

// The backups of the state at statePath in folder, in listBackups' order: newest first, the first
// copy last.
std::vector<BackupEntry> catalogBackups(const std::filesystem::path& folder,
                                        const std::filesystem::path& statePath,
                                        BackupFiles& files = systemBackupFiles());

// Whether backup names one of the backups of the state at statePath in folder: the same file, by
// the system's word, as one that catalogBackups lists.
bool isBackupOf(const std::filesystem::path& backup, const std::filesystem::path& folder,
                const std::filesystem::path& statePath, BackupFiles& files = systemBackupFiles());

}  // namespace varnok
