#include "state_restore.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include "path_text.h"
#include "replace_platform.h"
#include "state_file.h"
#include "whole_state.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

class SystemReplaceFiles final : public ReplaceFiles {
 public:
  std::error_code createNew(const fs::path& path, std::unique_ptr<OpenFile>& file) override {
    return createNewSystemFile(path, file);
  }
  std::error_code permissions(const fs::path& path, fs::perms& perms) override {
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    if (!code) perms = status.permissions();
    return code;
  }
  std::error_code setPermissions(const fs::path& path, fs::perms perms) override {
    std::error_code code;
    fs::permissions(path, perms, fs::perm_options::replace, code);
    return code;
  }
  std::error_code replace(const fs::path& from, const fs::path& to) override {
    return platform::replaceFile(from, to);
  }
  std::error_code flushFolder(const fs::path& folder) override {
    return platform::flushFolder(folder);
  }
  std::error_code remove(const fs::path& path) override {
    std::error_code code;
    fs::remove(path, code);
    return code;
  }
};

std::string randomHex() {
  std::random_device device;
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
  return text;
}

// The state as it is, whatever it holds, for its copy: the file the emulator wrote last may be of
// no layout the editor knows, and it is copied all the same.
std::vector<std::uint8_t> readCurrent(const fs::path& statePath, FileSystem& files,
                                      std::uint64_t& length, std::error_code& code) {
  std::unique_ptr<OpenFile> file;
  if ((code = files.open(statePath, OpenMode::Read, file))) return {};
  if ((code = file->size(length))) return {};
  // Too large for a backup: the copy refuses it by its length.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, MaxBackupBytes)));
  std::size_t got = 0;
  if ((code = file->readAt(0, bytes, got))) return {};
  bytes.resize(got);
  code = file->close();
  return bytes;
}

}  // namespace

ReplaceFiles& systemReplaceFiles() {
  static SystemReplaceFiles files;
  return files;
}

RestoreError::RestoreError(fs::path state, fs::path backup, std::error_code code,
                           std::string reason, bool stateReplaced)
    : std::runtime_error("Could not put \"" + utf8Text(backup) + "\" back as \"" + utf8Text(state) +
                         "\": " + reason + "."),
      m_state(std::move(state)),
      m_backup(std::move(backup)),
      m_code(code),
      m_reason(std::move(reason)),
      m_stateReplaced(stateReplaced) {}

RestoreResult restoreState(const fs::path& statePath, const fs::path& backupPath,
                           StateBackups& backups, FileSystem& files, ReplaceFiles& replaceFiles) {
  const auto fail = [&](std::error_code code, std::string reason) {
    throw RestoreError(statePath, backupPath, code, std::move(reason));
  };
  RestoreResult result;
  try {
    result.bytes = readWholeState(backupPath, files).bytes;
  } catch (const StateFileError& error) {
    fail(error.code(), "the backup cannot be used: " + error.reason());
  }

  std::error_code readError;
  std::uint64_t currentLength = 0;
  const std::vector<std::uint8_t> current = readCurrent(statePath, files, currentLength, readError);
  if (readError)
    fail(readError, readError == std::errc::no_such_file_or_directory
                        ? "the state file does not exist"
                        : "the state file cannot be read (" + reasonText(readError) + ")");
  fs::perms perms = fs::perms::none;
  if (const std::error_code code = replaceFiles.permissions(statePath, perms))
    fail(code, "the state file's permissions cannot be read (" + reasonText(code) + ")");
  try {
    result.earlierState = backups.beforeSave(statePath, currentLength, current);
  } catch (const BackupError& error) {
    fail(error.code(), "no backup of the state as it is could be made, so it was left as it is (" +
                           error.reason() + ")");
  }
  // From here the state's copy is what the backups expect the state to hold; any failure leaves
  // it so, and a failure after the rename leaves the state unknown.
  const auto failAndForget = [&](std::error_code code, std::string reason) {
    backups.forget(statePath);
    fail(code, std::move(reason));
  };

  const fs::path folder = statePath.parent_path();
  fs::path fresh;
  std::unique_ptr<OpenFile> file;
  for (int attempt = 0; !file; ++attempt) {
    fresh = folder / fs::path(u8"." + statePath.filename().u8string() + u8"." +
                              fs::path(randomHex()).u8string() + u8".restoring");
    const std::error_code code = replaceFiles.createNew(fresh, file);
    if (code == std::errc::file_exists && attempt < 16) continue;
    if (code)
      failAndForget(code, "no new file could be made beside the state (" + reasonText(code) +
                              "); the state was not changed");
  }
  const auto discard = [&](std::error_code code, const std::string& what) {
    file.reset();
    replaceFiles.remove(fresh);
    failAndForget(code, what + " (" + reasonText(code) + "); the state was not changed");
  };
  const std::string notWritten = "the backup could not be written beside the state";

  std::size_t put = 0;
  if (const std::error_code code = file->writeAt(0, result.bytes, put)) discard(code, notWritten);
  if (const std::error_code code = file->flush()) discard(code, notWritten);
  std::uint64_t length = 0;
  if (const std::error_code code = file->size(length)) discard(code, notWritten);
  std::vector<std::uint8_t> readBack(result.bytes.size());
  std::size_t got = 0;
  if (const std::error_code code = file->readAt(0, readBack, got)) discard(code, notWritten);
  if (length != result.bytes.size() || got != readBack.size() || readBack != result.bytes)
    discard(BackupErrc::CopyDiffers, "the new file read back differs from the backup");
  if (const std::error_code code = file->close()) discard(code, notWritten);
  file.reset();
  if (const std::error_code code = replaceFiles.setPermissions(fresh, perms))
    discard(code, "the new file could not be given the state's permissions");
  if (const std::error_code code = replaceFiles.replace(fresh, statePath))
    discard(code, "the new file could not be renamed over the state");

  backups.saved(statePath, result.bytes);
  if (const std::error_code code = replaceFiles.flushFolder(folder)) {
    backups.forget(statePath);
    throw RestoreError(statePath, backupPath, code,
                       "the state holds the backup, but its folder could not be flushed (" +
                           reasonText(code) + "), so a power cut now could undo it",
                       true);
  }
  return result;
}

}  // namespace varnok
