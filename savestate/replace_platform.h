#pragma once

#include <filesystem>
#include <system_error>

// The calls that put a whole new file in a state's place, which each system makes its own way;
// one file per system implements them, chosen by the build.
namespace varnok::platform {

// Gives from the name to, replacing the file there in one step: a reader sees the old file or the
// new one, never neither nor a part of one.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Pushes the folder's entries to the device, so that a rename into it survives a power cut.
std::error_code flushFolder(const std::filesystem::path& folder);

}  // namespace varnok::platform
