#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "backups.h"
#include "editor_state.h"
#include "file_system.h"
#include "state_file.h"
#include "state_fingerprint.h"

namespace varnok {

// What a save with its backup needs of the window besides the busy pointer and the money switch:
// the one question it may have to ask.
class SaveHost : public StateFileHost {
 public:
  // No copy of the state could be made before the save; true to save without one.
  virtual bool saveWithoutBackup(const BackupError& error) = 0;
};

enum class SaveOutcome { Saved, Cancelled };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Cancelled;
  // Saved: what the file holds as the save left it, for the follow of the file.
  std::optional<StateFingerprint> left;
};

// The window's save, whole: the copy of the state into the backups before the first write into
// it, a second look at the file once the copy is made, the write and its confirmation, and what
// the backups learn of it. Keeps the memory of its read from save to save.
class StateSaving {
 public:
  explicit StateSaving(StateBackups& backups) : m_backups(backups) {}

  // Saves state.Party into the file at path as SaveState does, after a copy of the file as it
  // was just before. Cancelled when the copy could not be made and the player chose not to save
  // without it: then nothing was written. Throws StateFileError (nothing written when refused).
  SaveResult save(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
                  SaveHost& host, FileSystem& files = systemFileSystem());

 private:
  void writeAndTell(StateSave& save, const std::filesystem::path& path, bool readWhole);

  StateBackups& m_backups;
  std::vector<std::uint8_t> m_buffer;
};

}  // namespace varnok
