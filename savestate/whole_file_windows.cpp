/*
 * Supplies the Windows calls that replaceWholeFile works through, with attributes in the place of
 * permission bits. Failures come back as Win32 codes in the system category, and an empty code
 * means success. The rename itself waits for the disk, which leaves the folder flush nothing to
 * do.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "whole_file.h"

namespace varnok {

namespace {

// GetLastError holds only the latest failure of the thread, so read it before any other call.
std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

class WindowsReplacementFiles final : public ReplacementFiles {
 public:
  std::error_code inspect(const std::filesystem::path& state, ReplacedFileFacts& facts) override {
    // Asking for attributes alone and sharing everything lets this open succeed while another
    // program is using the state.
    HANDLE handle = CreateFileW(state.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = GetFileInformationByHandle(handle, &info) != 0;
    // The error is taken before CloseHandle, which may set another, and the handle is closed on
    // both outcomes.
    const std::error_code code = got ? std::error_code() : lastError();
    CloseHandle(handle);
    if (code) return code;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileErrc::NotRegularFile;
    facts.target = state;
    facts.links = info.nNumberOfLinks;
    facts.permissions = info.dwFileAttributes;
    return {};
  }

  std::error_code createNew(const std::filesystem::path& path, const ReplacedFileFacts& like,
                            std::unique_ptr<OpenFile>& file) override {
    return createNewSystemFile(path, like.permissions, file);
  }

  // The write-through move returns once the new name is on the disk, so the folder needs no
  // flush of its own (Windows has none for a folder).
  std::error_code replace(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    // Without the replace flag the move would fail on an existing state. Copying is not allowed
    // for, so a move to another volume fails instead of becoming a slow, divisible copy.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return lastError();
    return {};
  }

  std::error_code flushFolder(const std::filesystem::path&) override { return {}; }

  std::error_code remove(const std::filesystem::path& path) override {
    if (!DeleteFileW(path.c_str())) return lastError();
    return {};
  }
};

}  // namespace

ReplacementFiles& systemReplacementFiles() {
  static WindowsReplacementFiles files;
  return files;
}

}  // namespace varnok
