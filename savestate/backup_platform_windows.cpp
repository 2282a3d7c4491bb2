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

// A backup being written: only ever a new file of the editor's own.
class NewFile final : public OpenFile {
 public:
  explicit NewFile(HANDLE handle) : m_handle(handle) {}
  ~NewFile() override {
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
      if (put == 0) return FileErrc::NothingWritten;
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

}  // namespace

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

std::error_code createNewFile(const std::filesystem::path& path, std::unique_ptr<OpenFile>& file) {
  // CREATE_NEW refuses any name that exists, a link of it included.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  file = std::make_unique<NewFile>(handle);
  return {};
}

std::error_code renameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move is refused when the name is taken.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
  return {};
}

}  // namespace varnok::platform
