#include "state_restore.h"

#include <algorithm>
#include <utility>

#include "path_text.h"
#include "state_file.h"
#include "whole_state.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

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
                           StateBackups& backups, FileSystem& files,
                           ReplacementFiles& replacements) {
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

  // The backup's bytes as a whole new file in the state's place: written beside it, flushed,
  // read back and compared, renamed over it with its permission bits, the folder flushed.
  const WholeFileOutcome outcome = replaceWholeFile(statePath, result.bytes, replacements);
  if (!outcome.replaced) failAndForget(outcome.code, outcome.reason);
  if (outcome.code) {
    backups.forget(statePath);
    throw RestoreError(statePath, backupPath, outcome.code, outcome.reason, true);
  }
  backups.saved(statePath, result.bytes);
  return result;
}

}  // namespace varnok
