/*
 * Implements the file layer on Win32 handles. The file system object turns a path into a handle,
 * refuses what is not a disk file, and hands back a WindowsFile that owns the handle until it is
 * closed or destroyed. Reads and writes carry their own offset, so callers need not seek first.
 * Failures travel as GetLastError values in std::system_category, which systemReasonText and
 * heldByAnotherProgram later interpret; new files come from a separate exclusive path that shares
 * the same handle class.
 */
#include "file_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "system_files.h"
#include "windows_names.h"

namespace varnok {

namespace {

// Must run directly after the call that failed, because a later system call can replace the
// thread's last error.
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

std::string toUtf8(const wchar_t* text, int length) {
  // The first call only measures. As length is given explicitly, no terminator is counted or
  // written, so size is exactly the string's length.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::string systemMessage(DWORD error) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // hence the cast below, and LocalFree has to release it. Ignoring inserts matters because no
  // arguments are passed for placeholders such as %1.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "system error " + std::to_string(error);
  std::string message = toUtf8(text, static_cast<int>(length));
  LocalFree(text);
  return message;
}

bool isFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing name would count
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Sole owner of its handle; INVALID_HANDLE_VALUE marks it as closed.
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
      // The offset is split into two 32-bit halves: position 0x100000010 gives Offset 0x10 and
      // OffsetHigh 1.
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      if (!ReadFile(m_handle, buffer.data() + bytesRead,
                    static_cast<DWORD>(buffer.size() - bytesRead), &got, &at)) {
        // A read that starts at or beyond the end fails with this code when an offset is passed.
        // It is the normal end of the file, reported as success with a short bytesRead.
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
      if (put == 0) return FileErrc::NothingWritten;
      // Kept current after each round, so an error in a later one still leaves the caller the
      // count of bytes written.
      written += put;
    }
    return {};
  }

  std::error_code flush() override {
    if (!FlushFileBuffers(m_handle)) return lastError();
    return {};
  }

  std::error_code stamp(FileStamp& now) override {
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    // Two queries are needed: the first gives identity and length but has no change time, which
    // only FILE_BASIC_INFO carries.
    if (!GetFileInformationByHandle(m_handle, &information) ||
        !GetFileInformationByHandleEx(m_handle, FileBasicInfo, &times, sizeof times))
      return lastError();
    const auto wide = [](DWORD high, DWORD low) {
      // Widened before the shift, which would otherwise push all bits out of a 32-bit value; high
      // 1 and low 5 give 4294967301.
      return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    now = {information.dwVolumeSerialNumber,
           wide(information.nFileIndexHigh, information.nFileIndexLow),
           wide(information.nFileSizeHigh, information.nFileSizeLow), times.LastWriteTime.QuadPart,
           times.ChangeTime.QuadPart};
    return {};
  }

  std::error_code close() override {
    const HANDLE handle = m_handle;
    // Cleared before the result is known, so the destructor cannot close the same handle value
    // again, even after a failure.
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
    // The exact name: "a.gs0." must open its own file, or none, but never a.gs0.
    const std::wstring name = exactWindowsName(path);
    // Other programs may read and write the file meanwhile, but without FILE_SHARE_DELETE they
    // cannot delete or rename it while this handle is open.
    HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Taken before isFolder, whose own system call could replace the last error.
      const std::error_code error = lastError();
      // Windows refuses to open a folder as a file with "access denied".
      if (error.value() == ERROR_ACCESS_DENIED && isFolder(name)) return FileErrc::NotRegularFile;
      return error;
    }
    // Wrapped before the type check, so a refusal closes the handle on return; file is assigned
    // only on success.
    auto opened = std::make_unique<WindowsFile>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) return FileErrc::NotRegularFile;
    file = std::move(opened);
    return {};
  }
};

}  // namespace

std::string systemReasonText(const std::error_code& code) {
  // Numbers mean something only within their category: NotRegularFile is 1, which the system's
  // table would explain as an unrelated error.
  return code.category() == std::system_category() ? systemMessage(static_cast<DWORD>(code.value()))
                                                   : code.message();
}

bool heldByAnotherProgram(const std::error_code& code) {
  return code.category() == std::system_category() &&
         (code.value() == ERROR_SHARING_VIOLATION || code.value() == ERROR_LOCK_VIOLATION);
}

FileSystem& systemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

namespace {

// Shares reading only, so no other program can open the new file for writing until it is closed.
// On failure file keeps what it held.
std::error_code createExclusively(const std::filesystem::path& path, DWORD attributes,
                                  std::unique_ptr<OpenFile>& file) {
  // CREATE_NEW refuses any name that exists, a link of it included.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A name that is taken reads the same on every system, so the caller can try the next one.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
      return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(error), std::system_category()};
  }
  file = std::make_unique<WindowsFile>(handle);
  return {};
}

}  // namespace

std::error_code createNewSystemFile(const std::filesystem::path& path,
                                    std::unique_ptr<OpenFile>& file) {
  return createExclusively(path, FILE_ATTRIBUTE_NORMAL, file);
}

std::error_code createNewSystemFile(const std::filesystem::path& path, std::uint32_t permissions,
                                    std::unique_ptr<OpenFile>& file) {
  // The attributes a new file can be given; read-only would keep the save from writing it.
  const DWORD kept = permissions & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in just when no bit is kept:
  // permissions of FILE_ATTRIBUTE_READONLY leave 0 and give a normal file.
  return createExclusively(path, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, file);
}

}  // namespace varnok
