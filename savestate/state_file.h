#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "editor_state.h"
#include "file_system.h"
#include "state_fingerprint.h"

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
  KeptChanging,
};
const std::error_category& stateFileCategory();
std::error_code make_error_code(StateFileErrc e);
// A refusal of the emulators' formats as a load or a save refuses the file; a system's reason
// stays the system's.
std::error_code stateFileCode(const std::error_code& code);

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
// Save still writes the party, edits and all, into the file last read. When seen is given, it
// receives the fingerprint of the file as this very read found it, for the follow of the file.
void LoadState(EditorState& state, const std::filesystem::path& path,
               StateFileHost& host = quietHost(), FileSystem& files = systemFileSystem(),
               StateFingerprint* seen = nullptr);

enum class IfChangedOnDisk { Refuse, Overwrite };

// Writes state.Party into the file it was read from (and the money bytes when the host's money
// switch is on), flushes it to the device, then reads the block back into Party. An empty path
// does nothing. Refuses before writing any byte when the party was not read from path, when the
// file is too short, or (unless told to overwrite) when the block on disk, or money bytes that
// an earlier save left unconfirmed, differ from what this editor knows it left there. A write
// that stops part way is undone by writing back what the file held just before the save, and the
// error's reason says what the file then holds. Party is never changed by a save that fails; when
// another program wrote to the file during the save (WrittenDuringSave), LastRead holds what the
// file then holds as another program's, so the next save asks before it writes over it.
void SaveState(EditorState& state, const std::filesystem::path& path,
               IfChangedOnDisk ifChanged = IfChangedOnDisk::Refuse,
               StateFileHost& host = quietHost(), FileSystem& files = systemFileSystem());

// SaveState in two steps, so that the file can be copied as the save finds it before a byte of it
// is written, from the save's own read. The first step opens the file and reads it from its first
// byte: through the bytes the save needs, and the whole file when it is at most wholeUpTo bytes
// long. It refuses as SaveState does (another file, a file too short or of another layout) and
// writes nothing; a save that is not written leaves the file as it was. The busy pointer shows
// from the first step until the save is gone.
class StateSave {
 public:
  // buffer: memory for the read, as takeBuffer gave it back after an earlier save, so that saves
  // in a row ask the system for none.
  StateSave(EditorState& state, const std::filesystem::path& path, IfChangedOnDisk ifChanged,
            StateFileHost& host = quietHost(), FileSystem& files = systemFileSystem(),
            std::uint64_t wholeUpTo = 0, std::vector<std::uint8_t> buffer = {});
  // The first step in two: the file opened, nothing read yet; read() follows.
  struct OpenOnly {};
  StateSave(OpenOnly, EditorState& state, const std::filesystem::path& path,
            IfChangedOnDisk ifChanged, StateFileHost& host = quietHost(),
            FileSystem& files = systemFileSystem());
  void read(std::uint64_t wholeUpTo, std::vector<std::uint8_t> buffer = {});
  // The file's length as the system gave it at the open.
  std::uint64_t lengthAtOpen() const;
  // The file's stamp now, where the file layer can tell it.
  std::optional<FileStamp> stamp() const;
  // Asks write() to take the file's stamp once the save is written and read back.
  void stampWhenDone();
  std::optional<FileStamp> stampLeft() const;

  ~StateSave();
  StateSave(const StateSave&) = delete;
  StateSave& operator=(const StateSave&) = delete;

  // The file's length when it was opened.
  std::uint64_t fileLength() const;
  // What the read found, from the first byte: the whole file unless it was longer than wholeUpTo
  // or changed length meanwhile. Once write() has succeeded, with the bytes the save wrote and
  // read back.
  std::span<const std::uint8_t> fileBytes() const;
  // Whether fileBytes is the whole file: it was at most wholeUpTo bytes long, and the read found
  // it neither shorter nor longer than it was when opened.
  bool readWhole() const;
  // The length, first bytes and block through the money of fileBytes, for the follow of the file.
  StateFingerprint fingerprint() const;
  // Whether the file at the path, opened anew, still shows the length, first bytes, block and
  // money bytes the read found: after a backup, which takes time, before the write.
  bool stillAsRead() const;

  // The rest of SaveState, once: refuse a change of another program, write, confirm.
  void write();

  // The memory fileBytes lies in, for the next save; fileBytes is empty from then on.
  std::vector<std::uint8_t> takeBuffer();

 private:
  class Steps;
  std::unique_ptr<Steps> m_steps;
};

}  // namespace varnok

template <>
struct std::is_error_code_enum<varnok::StateFileErrc> : std::true_type {};
