#pragma once

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "local_time.h"

// The calls a backup needs that each system makes its own way; one file per system implements
// them, chosen by the build.
namespace varnok::platform {

LocalTime localNow();
std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// The names of the folder's entries, "." and ".." left out; a folder that does not exist has none.
std::error_code listFolder(const std::filesystem::path& folder,
                           std::vector<std::filesystem::path>& names);

}  // namespace varnok::platform
