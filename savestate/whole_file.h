#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "file_system.h"

namespace varnok {

// What the system says of a state before a whole new file takes its place.
struct ReplacedFileFacts {
  // The file the state's name leads to (through a symbolic link, the link's target): the new
  // file goes beside it and takes its name, so the link keeps leading to the state.
  std::filesystem::path target;
  // Its names: a new file would leave the others holding the old state.
  std::uint64_t links = 1;
  // Its permission bits (on Windows its attributes), which the new file takes.
  std::uint32_t permissions = 0;
};

// The system calls that put a whole new file in a state's place; tests put a failing one in.
class ReplacementFiles {
 public:
  virtual ~ReplacementFiles() = default;
  virtual std::error_code inspect(const std::filesystem::path& state, ReplacedFileFacts& facts) = 0;
  // Creates a file that does not exist yet, open for reading and writing, with the permissions
  // of like; a name that is taken is refused with std::errc::file_exists.
  virtual std::error_code createNew(const std::filesystem::path& path,
                                    const ReplacedFileFacts& like,
                                    std::unique_ptr<OpenFile>& file) = 0;
  // Renames from over to, replacing it in one step.
  virtual std::error_code replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) = 0;
  // Pushes the folder's names to the device, so the rename survives a power cut.
  virtual std::error_code flushFolder(const std::filesystem::path& folder) = 0;
  virtual std::error_code remove(const std::filesystem::path& path) = 0;
};

ReplacementFiles& systemReplacementFiles();

struct WholeFileOutcome {
  std::error_code code;
  // Whether the state now holds the new bytes: after a success, and when only the folder's
  // flush failed.
  bool replaced = false;
  // For a failure, one clause that says what failed and what the state then holds.
  std::string reason;
};

// Writes bytes as a new file in the state's folder, flushes it, reads it back and compares, and
// renames it over the state, then flushes the folder. Until the rename the state is as it was,
// and a failure before it removes the new file. A state with other names is refused before
// anything is written (FileErrc::OtherNames).
WholeFileOutcome replaceWholeFile(const std::filesystem::path& state,
                                  std::span<const std::uint8_t> bytes,
                                  ReplacementFiles& files = systemReplacementFiles());

}  // namespace varnok
