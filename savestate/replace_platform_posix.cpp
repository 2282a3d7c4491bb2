/*
 * Puts a finished file in an old one's place with rename, and syncs the folder in a separate call
 * so that the rename itself reaches the disk.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "replace_platform.h"

namespace varnok::platform {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return lastError();
  return {};
}

std::error_code flushFolder(const std::filesystem::path& folder) {
  int fd = -1;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return lastError();
  std::error_code code;
  // The error is taken before close, which may change errno.
  if (::fsync(fd) != 0 && errno != EINVAL) code = lastError();  // some file systems cannot
  ::close(fd);
  return code;
}

}  // namespace varnok::platform
