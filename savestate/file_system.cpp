#include "file_system.h"

#include <cerrno>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnok {

namespace {

class StateFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok state file"; }
  std::string message(int condition) const override {
    switch (static_cast<StateFileErrc>(condition)) {
      case StateFileErrc::NotRegularFile:
        return "it is not a regular file (a folder, a pipe or a device)";
      case StateFileErrc::FileTooShort:
        return "the file is too short to hold the party";
      case StateFileErrc::NotReadFromThisFile:
        return "the party in the editor was not read from this file; load it first";
      case StateFileErrc::ChangedOnDisk:
        return "the party in the file was changed by another program since it was loaded";
      case StateFileErrc::NothingWritten:
        return "the system wrote none of the bytes and gave no reason";
      case StateFileErrc::WrittenDuringSave:
        return "another program wrote to the file while the party was saved";
    }
    return "unknown error";
  }
};

#ifdef _WIN32

std::error_code lastError() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

std::string toUtf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "system error " + std::to_string(error);
  std::string message = toUtf8(text, static_cast<int>(length));
  LocalFree(text);
  return message;
}

bool isFolder(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class WindowsFile final : public OpenFile {
 public:
  explicit WindowsFile(HANDLE handle) : m_handle(handle) {}
  ~WindowsFile() override {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
  }

  std::error_code size(std::uint64_t& bytes) override {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(m_handle, &length)) return lastError();
    bytes = static_cast<std::uint64_t>(length.QuadPart);
    return {};
  }

  std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                         std::size_t& bytesRead) override {
    bytesRead = 0;
    while (bytesRead < buffer.size()) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + bytesRead;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      if (!ReadFile(m_handle, buffer.data() + bytesRead,
                    static_cast<DWORD>(buffer.size() - bytesRead), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return lastError();
      }
      if (got == 0) break;
      bytesRead += got;
    }
    return {};
  }

  std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                          std::size_t& written) override {
    written = 0;
    while (written < data.size()) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + written;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD put = 0;
      if (!WriteFile(m_handle, data.data() + written, static_cast<DWORD>(data.size() - written),
                     &put, &at))
        return lastError();
      // Asking again after no progress would ask forever.
      if (put == 0) return StateFileErrc::NothingWritten;
      written += put;
    }
    return {};
  }

  std::error_code flush() override {
    if (!FlushFileBuffers(m_handle)) return lastError();
    return {};
  }

  std::error_code close() override {
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) return lastError();
    return {};
  }

 private:
  HANDLE m_handle;
};

class WindowsFileSystem final : public FileSystem {
 public:
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // OPEN_EXISTING never creates; a pipe or device is refused below before any read or write.
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const std::error_code error = lastError();
      // Windows refuses to open a folder as a file with "access denied".
      if (error.value() == ERROR_ACCESS_DENIED && isFolder(path))
        return StateFileErrc::NotRegularFile;
      return error;
    }
    auto opened = std::make_unique<WindowsFile>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) return StateFileErrc::NotRegularFile;
    file = std::move(opened);
    return {};
  }
};

#else

std::error_code lastError() { return {errno, std::generic_category()}; }

class PosixFile final : public OpenFile {
 public:
  PosixFile(int fd, std::uint64_t length) : m_fd(fd), m_length(length) {}
  ~PosixFile() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  // The length the open's own fstat found; asking the system again would only cost a call.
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
      if (put == 0) return StateFileErrc::NothingWritten;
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
    const int flags = (mode == OpenMode::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC |
                      O_NOCTTY;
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
    if (!S_ISREG(info.st_mode)) return StateFileErrc::NotRegularFile;
    // O_NONBLOCK stays set: it changes nothing for a regular file, and clearing it would cost
    // two more calls on every open.
    file = std::move(opened);
    return {};
  }
};

#endif

}  // namespace

const std::error_category& stateFileCategory() {
  static const StateFileCategory category;
  return category;
}

std::error_code make_error_code(StateFileErrc e) {
  return {static_cast<int>(e), stateFileCategory()};
}

std::string reasonText(const std::error_code& code) {
#ifdef _WIN32
  std::string reason = code.category() == std::system_category()
                           ? systemMessage(static_cast<DWORD>(code.value()))
                           : code.message();
#else
  std::string reason = code.message();
#endif
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                             reason.back() == '\r' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

FileSystem& systemFileSystem() {
#ifdef _WIN32
  static WindowsFileSystem files;
#else
  static PosixFileSystem files;
#endif
  return files;
}

}  // namespace varnok
