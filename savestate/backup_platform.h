#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

#include "backup_files.h"

// The calls a backup needs that each system makes its own way; one file per system implements
// them, chosen by the build.
namespace varnok::platform {

LocalTime localNow();
std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace varnok::platform
