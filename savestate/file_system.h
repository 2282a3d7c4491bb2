#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace varnok {

class ReplacementFiles;

// The file layer's refusals of its own, which no system call reports.
enum class FileErrc {
  NotRegularFile = 1,
  NothingWritten,
  // A state with other hard links, which a whole new file in its place would not change.
  OtherNames,
  // A new file that does not read back as it was written.
  ReadBackDiffers,
};
const std::error_category& fileCategory();
std::error_code make_error_code(FileErrc e);

// A failure's reason as one clause of UTF-8 text, with no closing period or line break: the
// system's own words for its codes (on Windows in the user's language, which the C++ library
// would give in the ANSI code page), the editor's for its own.
std::string reasonText(const std::error_code& code);

// Whether code says that another program holds the file open in a way that keeps this one out
// (on Windows, a sharing or lock violation).
bool heldByAnotherProgram(const std::error_code& code);

enum class OpenMode { Read, ReadWrite };

// What the system keeps of a file besides its bytes, which any write to it changes: which file it
// is, its length, and the times of its last write and last change, to the nanosecond where the
// file system keeps them so (a write within the same tick of the system's clock can leave them).
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t length = 0;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file opened in place. Reads and writes go to an offset and loop until done, so a short read
// means the end of the file. Every call reports the system's reason; nothing throws.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // The file's length; the system file answers with what it learnt when it opened the file.
  virtual std::error_code size(std::uint64_t& bytes) = 0;
  virtual std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                 std::size_t& bytesRead) = 0;
  // bytesWritten says how much of data is in the file, also when the write fails part way (a
  // full device, a file-size limit) or the system accepts no byte (NothingWritten).
  virtual std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                                  std::size_t& bytesWritten) = 0;
  // Pushes what was written to the device.
  virtual std::error_code flush() = 0;
  // Copies this file's first length bytes to the start of target. The system's files let the
  // kernel copy them where it can (and a file system with reflinks share them); any other copies
  // in large blocks through readAt and writeAt. copied says how many reached target.
  virtual std::error_code copyTo(OpenFile& target, std::uint64_t length, std::uint64_t& copied);
  // The file's stamp as the system gives it now; a file layer that cannot tell says
  // std::errc::not_supported.
  virtual std::error_code stamp(FileStamp&) {
    return std::make_error_code(std::errc::not_supported);
  }
  // Closing is part of the work: its error counts. A file destroyed unclosed is closed quietly,
  // which only happens on a path that already failed.
  virtual std::error_code close() = 0;
};

// The seam between loading and saving and the operating system; tests put a failing one in.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file: never creates one, never truncates, and never blocks on a
  // pipe or device (anything but a regular file is refused with NotRegularFile).
  virtual std::error_code open(const std::filesystem::path& path, OpenMode mode,
                               std::unique_ptr<OpenFile>& file) = 0;
  // What puts a whole new file in a state's place (a compressed state's save); the system's own
  // unless a test puts a failing one in.
  virtual ReplacementFiles& replacements();
};

FileSystem& systemFileSystem();

// Creates a file that does not exist yet, for the editor's own use (a backup being written), open
// for reading and writing. A name that is taken, by a link of that name too, is refused with
// std::errc::file_exists; nothing that exists is ever opened through it.
std::error_code createNewSystemFile(const std::filesystem::path& path,
                                    std::unique_ptr<OpenFile>& file);
// The same with the given permission bits (on Windows, attributes), exactly, whatever the umask.
std::error_code createNewSystemFile(const std::filesystem::path& path, std::uint32_t permissions,
                                    std::unique_ptr<OpenFile>& file);

}  // namespace varnok

template <>
struct std::is_error_code_enum<varnok::FileErrc> : std::true_type {};
