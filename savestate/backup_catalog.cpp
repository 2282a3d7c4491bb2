/*
 * Lists a state's backups with the details read from their names and from the disk, and checks
 * whether a path is one of them. Both functions start from listBackups.
 */
#include "backup_catalog.h"

#include <system_error>

#include "backup_names.h"
#include "backups.h"
#include "path_text.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<BackupEntry> catalogBackups(const fs::path& folder, const fs::path& statePath,
                                        BackupFiles& files) {
  fs::path resolved;
  // A state that cannot be resolved is matched by its path as given.
  if (files.resolve(statePath, resolved)) resolved = statePath;
  const BackupName name = BackupName::of(resolved);
  std::vector<BackupEntry> entries;
  for (fs::path& backup : listBackups(folder, statePath, files)) {
    const std::optional<ParsedBackupName> parsed =
        parseBackupName(utf8Text(backup.filename()), name);
    if (!parsed) continue;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(backup, error);
    // The path is moved out only after its size has been read.
    entries.push_back({std::move(backup), parsed->order.utcSeconds, parsed->firstCopy,
                       error ? 0 : static_cast<std::uint64_t>(size)});
  }
  return entries;
}

bool isBackupOf(const fs::path& backup, const fs::path& folder, const fs::path& statePath,
                BackupFiles& files) {
  for (const fs::path& listed : listBackups(folder, statePath, files)) {
    if (listed.filename() != backup.filename()) continue;
    std::error_code error;
    // An equal file name is not enough: a namesake in another folder fails here.
    if (fs::equivalent(listed, backup, error)) return true;
  }
  return false;
}

}  // namespace varnok
