#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system_files.h"

namespace varnok {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

class PosixFile final : public OpenFile {
 public:
  PosixFile(int fd, std::uint64_t length) : m_fd(fd), m_length(length) {}
  ~PosixFile() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  // The length the open's own fstat found, and lengthened by this file's own writes; asking the
  // system again would only cost a call.
  std::error_code size(std::uint64_t& bytes) override {
    bytes = m_length;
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
      // Asking again after no progress would ask forever.
      if (put == 0) return FileErrc::NothingWritten;
      written += static_cast<std::size_t>(put);
      m_length = std::max<std::uint64_t>(m_length, offset + written);
    }
    return {};
  }

  std::error_code flush() override {
    if (::fsync(m_fd) != 0) return lastError();
    return {};
  }

  // copy_file_range: the bytes never pass through the editor, and a file system with reflinks
  // shares them instead of copying. Where the kernel cannot (another kind of target, two file
  // systems before Linux 5.3), the blocks go through memory as anywhere else.
  std::error_code copyTo(OpenFile& target, std::uint64_t length, std::uint64_t& copied) override {
    auto* to = dynamic_cast<PosixFile*>(&target);
    copied = 0;
    while (to != nullptr && copied < length) {
      off_t from = static_cast<off_t>(copied);
      off_t at = static_cast<off_t>(copied);
      const ssize_t moved = ::copy_file_range(m_fd, &from, to->m_fd, &at,
                                              static_cast<std::size_t>(length - copied), 0);
      if (moved < 0) {
        if (errno == EINTR) continue;
        if (copied == 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
          break;
        return lastError();
      }
      if (moved == 0) return FileErrc::NothingWritten;  // the file ended before length
      copied += static_cast<std::uint64_t>(moved);
      to->m_length = std::max(to->m_length, copied);
    }
    if (copied >= length) return {};
    return OpenFile::copyTo(target, length, copied);
  }

  std::error_code stamp(FileStamp& now) override {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return lastError();
    now = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
           static_cast<std::uint64_t>(info.st_size),
           std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec,
           std::int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec};
    return {};
  }

  std::error_code close() override {
    const int fd = m_fd;
    m_fd = -1;
    // After close fails the descriptor is gone either way; retrying could close someone else's.
    if (::close(fd) != 0) return lastError();
    return {};
  }

 private:
  int m_fd;
  std::uint64_t m_length;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    // O_NONBLOCK keeps a FIFO from blocking the open; without O_CREAT nothing is ever created.
    const int flags =
        (mode == OpenMode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    do {
      fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      const std::error_code code = lastError();
      ::close(fd);
      return code;
    }
    auto opened = std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(info.st_size));
    if (!S_ISREG(info.st_mode)) return FileErrc::NotRegularFile;
    // O_NONBLOCK stays set: it changes nothing for a regular file, and clearing it would cost
    // two more calls on every open.
    file = std::move(opened);
    return {};
  }
};

}  // namespace

std::string systemReasonText(const std::error_code& code) { return code.message(); }

bool heldByAnotherProgram(const std::error_code&) { return false; }

FileSystem& systemFileSystem() {
  static PosixFileSystem files;
  return files;
}

namespace {

int createExclusively(const std::filesystem::path& path, mode_t mode) {
  // O_EXCL already refuses any name that exists, a link of it included; O_NOFOLLOW says so twice.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::error_code createNewSystemFile(const std::filesystem::path& path,
                                    std::unique_ptr<OpenFile>& file) {
  const int fd = createExclusively(path, 0644);
  if (fd < 0) return lastError();
  file = std::make_unique<PosixFile>(fd, 0);
  return {};
}

std::error_code createNewSystemFile(const std::filesystem::path& path, std::uint32_t permissions,
                                    std::unique_ptr<OpenFile>& file) {
  const int fd = createExclusively(path, 0600);
  if (fd < 0) return lastError();
  // The open's mode passes through the umask; the file is to have exactly the bits asked for.
  if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0) {
    const std::error_code code = lastError();
    ::close(fd);
    ::unlink(path.c_str());
    return code;
  }
  file = std::make_unique<PosixFile>(fd, 0);
  return {};
}

}  // namespace varnok
