#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "backup_platform.h"

namespace varnok::platform {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// A backup being written: only ever a new file of the editor's own.
class NewFile final : public OpenFile {
 public:
  explicit NewFile(int fd) : m_fd(fd) {}
  ~NewFile() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  std::error_code size(std::uint64_t& bytes) override {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return lastError();
    bytes = static_cast<std::uint64_t>(info.st_size);
    return {};
  }

  std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                         std::size_t& bytesRead) override {
    bytesRead = 0;
    while (bytesRead < buffer.size()) {
      const ssize_t got = ::pread(m_fd, buffer.data() + bytesRead, buffer.size() - bytesRead,
                                  static_cast<off_t>(offset + bytesRead));
      if (got < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      if (got == 0) break;
      bytesRead += static_cast<std::size_t>(got);
    }
    return {};
  }

  std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                          std::size_t& written) override {
    written = 0;
    while (written < data.size()) {
      const ssize_t put = ::pwrite(m_fd, data.data() + written, data.size() - written,
                                   static_cast<off_t>(offset + written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      if (put == 0) return FileErrc::NothingWritten;
      written += static_cast<std::size_t>(put);
    }
    return {};
  }

  std::error_code flush() override {
    if (::fsync(m_fd) != 0) return lastError();
    return {};
  }

  std::error_code close() override {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return lastError();
    return {};
  }

 private:
  int m_fd;
};

}  // namespace

LocalTime localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(local.tm_gmtoff / 60)};
}

std::error_code createNewFile(const std::filesystem::path& path, std::unique_ptr<OpenFile>& file) {
  // O_EXCL already refuses any name that exists, a link of it included; O_NOFOLLOW says so twice.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return lastError();
  file = std::make_unique<NewFile>(fd);
  return {};
}

std::error_code renameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // A file system without the flag: a hard link is refused just as well when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return lastError();
  ::unlink(from.c_str());
  return {};
}

}  // namespace varnok::platform
