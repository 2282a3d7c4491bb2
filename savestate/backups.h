#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "backup_files.h"
#include "character_record.h"
#include "file_system.h"
#include "state_fingerprint.h"

namespace varnok {

// No real state comes near this; a file this large was picked by mistake (a disk image, say).
inline constexpr std::uint64_t MaxBackupBytes = 64ull * 1024 * 1024;
// Besides the first copy ever made of a state, which is never removed.
inline constexpr std::size_t NewestBackupsKept = 20;
// A state up to this long is known by its bytes, compared whole at each save; a longer one by its
// stamp, so that a save of it reads only what it changes. A stamp can miss a write that lands in
// the same tick of the system's clock as the editor's own and keeps the length; a state this small
// costs little to compare whole.
inline constexpr std::uint64_t ComparedWholeUpTo = 4ull * 1024 * 1024;

// A copy of a state that could not be made: the state, the folder, and why.
class BackupError : public std::runtime_error {
 public:
  BackupError(std::filesystem::path state, std::filesystem::path folder, std::error_code code,
              std::string reason);

  const std::filesystem::path& state() const { return m_state; }
  const std::filesystem::path& folder() const { return m_folder; }
  std::error_code code() const { return m_code; }
  // One clause, naming what could not be done and the system's reason.
  const std::string& reason() const { return m_reason; }

 private:
  std::filesystem::path m_state;
  std::filesystem::path m_folder;
  std::error_code m_code;
  std::string m_reason;
};

// The backups of the state at statePath (a full path) in folder, newest first by the time in
// their names, and the first copy ever made of it last. A state's backups are those of the file the
// kernel opens at its path, whatever way the path takes there. A folder that does not exist holds
// none.
std::vector<std::filesystem::path> listBackups(const std::filesystem::path& folder,
                                               const std::filesystem::path& statePath,
                                               BackupFiles& files = systemBackupFiles());

// Whether backup, one of listBackups' answers for statePath, is the first copy ever made of the
// state, which pruning never removes.
bool isFirstCopy(const std::filesystem::path& backup, const std::filesystem::path& statePath,
                 BackupFiles& files = systemBackupFiles());

// The copies made of states before the editor writes into them, and for each state the bytes
// the editor expects it to hold since its last copy: a state that holds anything else (the
// emulator saved over it) is copied again before the next save.
class StateBackups {
 public:
  explicit StateBackups(std::filesystem::path folder, BackupFiles& files = systemBackupFiles());

  const std::filesystem::path& folder() const { return m_folder; }

  // Copies the state whole into the folder, unless it holds just what the editor left there
  // since its last copy; keeps that state's first copy, the new copy and the newest others, and
  // removes what a copy of it that failed left behind. Takes the state as
  // the save about to write it read it (StateSave: its length when opened, and the bytes read
  // from the first), so that the copy is what the save writes over and costs no read of its
  // own. Returns the copy's path, or an empty one when no copy was needed. Throws BackupError;
  // no partial copy remains.
  // stamp: the state's as the save opened it, where the file layer tells it.
  std::filesystem::path beforeSave(const std::filesystem::path& statePath, std::uint64_t length,
                                   std::span<const std::uint8_t> bytes,
                                   const std::optional<FileStamp>& stamp = std::nullopt);

  // The same for a state the save did not read whole (one longer than ComparedWholeUpTo): the
  // copy is made from the state itself, by the kernel where it can, and checked against what the
  // save's read found (seen) and the stamp the save opened it with, which a write meanwhile moves.
  std::filesystem::path beforeSave(const std::filesystem::path& statePath, FileSystem& states,
                                   std::uint64_t length, const std::optional<FileStamp>& stamp,
                                   const StateFingerprint& seen);

  // Whether a state longer than ComparedWholeUpTo, stamped so now, holds just what the editor
  // left there since its last copy: no copy is needed, and the save need not read it whole.
  bool holdsWhatWasLeft(const std::filesystem::path& statePath,
                        const std::optional<FileStamp>& now) const;

  // After a save that succeeded: the state now holds fileBytes, whole, as the save left it, and
  // has the stamp the save took after its write (a state known by its stamp needs no bytes).
  void saved(const std::filesystem::path& statePath, std::span<const std::uint8_t> fileBytes,
             const std::optional<FileStamp>& stamp = std::nullopt);

  // The next save into the state copies it again: after a failed save, or a load.
  void forget(const std::filesystem::path& statePath);
  void forgetAll();

 private:
  // Fills the new copy and checks it; throws through discard, which removes it first.
  using Discard = std::function<void(std::error_code, std::string)>;
  using Fill = std::function<void(OpenFile& copy, const Discard& discard)>;
  std::filesystem::path copy(const std::filesystem::path& statePath, const Fill& fill);

  std::filesystem::path m_folder;
  BackupFiles* m_files;
  // What each state holds since its last copy, as far as the editor knows: its bytes, or, for a
  // state longer than ComparedWholeUpTo, its stamp alone.
  struct Expected {
    std::vector<std::uint8_t> bytes;
    std::optional<FileStamp> stamp;
  };
  std::map<std::filesystem::path, Expected> m_expected;
};

}  // namespace varnok
