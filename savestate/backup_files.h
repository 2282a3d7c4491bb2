#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "file_system.h"
#include "local_time.h"

namespace varnok {

// Reasons of the editor's own for a backup that cannot be made.
enum class BackupErrc {
  FolderIsAFile = 1,
  FolderLinkLeadsNowhere,
  StateTooLarge,
  StateReadShort,
  CopyDiffers,
  NoFreeName,
};
const std::error_category& backupCategory();
std::error_code make_error_code(BackupErrc e);

// What making, listing and pruning backups needs of the system; tests put a failing one in.
class BackupFiles {
 public:
  virtual ~BackupFiles() = default;
  virtual LocalTime now() = 0;
  // Makes the folder and any missing parents. A link to a folder is followed; a file, or a link
  // that leads nowhere, in the folder's place is an error.
  virtual std::error_code makeFolder(const std::filesystem::path& folder) = 0;
  // Creates a file that did not exist, for reading and writing; never opens an existing file nor
  // goes through a link of that name (file_exists then).
  virtual std::error_code createNew(const std::filesystem::path& path,
                                    std::unique_ptr<OpenFile>& file) = 0;
  // Gives from the name to; file_exists when to is taken, which is then left as it was.
  virtual std::error_code renameNoReplace(const std::filesystem::path& from,
                                          const std::filesystem::path& to) = 0;
  virtual std::error_code remove(const std::filesystem::path& path) = 0;
  // The path of the file the system opens at path, every link and ".." followed as the system
  // follows them.
  virtual std::error_code resolve(const std::filesystem::path& path,
                                  std::filesystem::path& resolved) = 0;
  // The names of the folder's entries; a folder that does not exist has none.
  virtual std::error_code list(const std::filesystem::path& folder,
                               std::vector<std::filesystem::path>& names) = 0;
};

BackupFiles& systemBackupFiles();

}  // namespace varnok

template <>
struct std::is_error_code_enum<varnok::BackupErrc> : std::true_type {};
