/*
 * Holds the part of the file layer that needs no system call of its own: a copy between two
 * OpenFile objects through memory, the error category behind FileErrc, and the trimming of failure
 * texts. A FileErrc returned as std::error_code passes through make_error_code, which ties it to
 * fileCategory, and reasonText later turns such a code into words.
 */
#include "file_system.h"

#include <span>

#include <vector>

#include <algorithm>

#include "whole_file.h"

#include <string>

#include "system_files.h"

namespace varnok {

ReplacementFiles& FileSystem::replacements() { return systemReplacementFiles(); }

std::error_code OpenFile::copyTo(OpenFile& target, std::uint64_t length, std::uint64_t& copied) {
  constexpr std::size_t Block = std::size_t{1} << 20;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(length, Block)));
  copied = 0;
  // A length of 2.5 MiB moves as 1 MiB, 1 MiB and 0.5 MiB; a length of 0 touches neither file.
  while (copied < length) {
    const auto part = std::span(block).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(length - copied, block.size())));
    std::size_t got = 0;
    if (const std::error_code code = readAt(copied, part, got)) return code;
    if (got == 0) return FileErrc::NothingWritten;  // the file ended before length
    std::size_t put = 0;
    const std::error_code code = target.writeAt(copied, part.first(got), put);
    // Added before the error is looked at, so copied includes what a write that failed part way
    // still put there.
    copied += put;
    if (code) return code;
  }
  return {};
}

namespace {

class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok file"; }
  std::string message(int condition) const override {
    switch (static_cast<FileErrc>(condition)) {
      case FileErrc::NotRegularFile:
        return "it is not a regular file (a folder, a pipe or a device)";
      case FileErrc::NothingWritten:
        return "the system wrote none of the bytes and gave no reason";
      case FileErrc::OtherNames:
        return "the file has other names (hard links), which a new file in its place would "
               "leave holding the old state";
      case FileErrc::ReadBackDiffers:
        return "the new file did not read back as it was written";
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& fileCategory() {
  // Error categories compare by address, so codes are equal only if they share this one instance.
  static const FileCategory category;
  return category;
}

std::error_code make_error_code(FileErrc e) { return {static_cast<int>(e), fileCategory()}; }

std::string reasonText(const std::error_code& code) {
  std::string reason = systemReasonText(code);
  // "Access is denied.\r\n" becomes "Access is denied"; a text of nothing but these characters
  // becomes empty.
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                             reason.back() == '\r' || reason.back() == '\n'))
    reason.pop_back();
  return reason;
}

}  // namespace varnok
