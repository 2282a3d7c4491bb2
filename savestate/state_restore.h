#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "backups.h"
#include "file_system.h"
#include "state_fingerprint.h"
#include "whole_file.h"

namespace varnok {

// A state that could not be put back from a backup: which, why in one clause, and whether the
// state's file was replaced all the same (the last step, the folder's flush, failed).
class RestoreError : public std::runtime_error {
 public:
  RestoreError(std::filesystem::path state, std::filesystem::path backup, std::error_code code,
               std::string reason, bool stateReplaced = false);

  const std::filesystem::path& state() const { return m_state; }
  const std::filesystem::path& backup() const { return m_backup; }
  std::error_code code() const { return m_code; }
  const std::string& reason() const { return m_reason; }
  bool stateReplaced() const { return m_stateReplaced; }

 private:
  std::filesystem::path m_state;
  std::filesystem::path m_backup;
  std::error_code m_code;
  std::string m_reason;
  bool m_stateReplaced;
};

struct RestoreResult {
  // The copy of the state as it was just before, or empty when the backups already held it.
  std::filesystem::path earlierState;
  // What the state holds now: the backup's bytes.
  std::vector<std::uint8_t> bytes;
};

// Puts the backup at backupPath back as the state at statePath, whole: the emulator's own state
// of that time with the party. The backup is read with a load's checks; the state as it is is
// copied into the backups as before a save; then the backup's bytes are written into a new file
// in the state's folder, flushed, read back and compared, given the state's permission bits, and
// renamed over the state, and the folder is flushed. Throws RestoreError; up to the rename the
// state is left as it was and the new file is removed.
RestoreResult restoreState(const std::filesystem::path& statePath,
                           const std::filesystem::path& backupPath, StateBackups& backups,
                           FileSystem& files = systemFileSystem(),
                           ReplacementFiles& replacements = systemReplacementFiles());

}  // namespace varnok
