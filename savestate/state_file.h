#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "editor_state.h"
#include "file_system.h"

namespace varnok {

// What loading and saving need of the window: the busy pointer for the time of a file access,
// and the money switch, read at the moment of saving. The defaults do nothing and say "off".
class StateFileHost {
 public:
  virtual ~StateFileHost() = default;
  virtual void showBusyPointer() {}
  virtual void restorePointer() {}
  virtual bool moneySwitchOn() const { return false; }
};

StateFileHost& quietHost();

// Why a load or a save refuses a file that the system opened, read and wrote without fault.
enum class StateFileErrc {
  FileTooShort = 1,
  NotReadFromThisFile,
  ChangedOnDisk,
  WrittenDuringSave,
  NotGenecystState,
};
const std::error_category& stateFileCategory();
std::error_code make_error_code(StateFileErrc e);

enum class FileAction { Load, Save };

// A load or save that failed or was refused: which file, and why in the system's words (or the
// editor's own, for a refusal no system call reports).
class StateFileError : public std::runtime_error {
 public:
  StateFileError(FileAction action, std::filesystem::path path, std::error_code code,
                 std::string reason = {});

  FileAction action() const { return m_action; }
  const std::filesystem::path& path() const { return m_path; }
  std::error_code code() const { return m_code; }
  // The reason as one clause: the editor's own wording where it has one, else the system's.
  const std::string& reason() const { return m_reason; }

 private:
  FileAction m_action;
  std::filesystem::path m_path;
  std::error_code m_code;
  std::string m_reason;
};

// Reads the party block of the file at path into state.Party, sets Loaded and LastRead. An empty
// path does nothing. Throws StateFileError; a load that fails changes nothing of the state, so
// Save still writes the party, edits and all, into the file last read.
void LoadState(EditorState& state, const std::filesystem::path& path,
               StateFileHost& host = quietHost(), FileSystem& files = systemFileSystem());

enum class IfChangedOnDisk { Refuse, Overwrite };

// Writes state.Party into the file it was read from (and the money bytes when the host's money
// switch is on), flushes it to the device, then reads the block back into Party. An empty path
// does nothing. Refuses before writing any byte when the party was not read from path, when the
// file is too short, or (unless told to overwrite) when the block on disk, or money bytes that
// an earlier save left unconfirmed, differ from what this editor knows it left there. A write
// that stops part way is undone by writing back what the file held just before the save, and the
// error's reason says what the file then holds. Party is never changed by a save that fails,
// except when another program wrote to the file during the save: Party then takes what the file
// holds (WrittenDuringSave).
void SaveState(EditorState& state, const std::filesystem::path& path,
               IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse,
               StateFileHost& host = quietHost(), FileSystem& files = systemFileSystem());

}  // namespace varnok

template <>
struct std::is_error_code_enum<varnok::StateFileErrc> : std::true_type {};
