#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <ctime>

#include "backup_platform.h"

namespace varnok::platform {

namespace {

// A name that is taken reads the same on every system, so the caller can try the next one.
std::error_code lastError() {
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
    return std::make_error_code(std::errc::file_exists);
  return {static_cast<int>(error), std::system_category()};
}

}  // namespace

std::error_code listFolder(const std::filesystem::path& folder,
                           std::vector<std::filesystem::path>& names) {
  std::error_code code;
  std::filesystem::directory_iterator entry(folder, code);
  if (code == std::errc::no_such_file_or_directory) return {};
  for (; !code && entry != std::filesystem::directory_iterator(); entry.increment(code))
    names.push_back(entry->path().filename());
  return code;
}

LocalTime localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  // The local fields read as if they were UTC, minus the moment itself, give the zone's offset.
  std::tm asUtc = local;
  const auto offsetSeconds = static_cast<long long>(_mkgmtime(&asUtc)) - now;
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(offsetSeconds / 60)};
}

std::error_code renameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move is refused when the name is taken.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
  return {};
}

}  // namespace varnok::platform
