#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "replace_platform.h"

namespace varnok::platform {

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the move has reached the disk when the call returns.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {static_cast<int>(GetLastError()), std::system_category()};
  return {};
}

// Windows has no flush of a folder; the write-through move above stands for it.
std::error_code flushFolder(const std::filesystem::path&) { return {}; }

}  // namespace varnok::platform
