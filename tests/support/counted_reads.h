/*
 * Counts the bytes that reads deliver from the system's files by wrapping each opened file in one
 * that adds to a shared total. The wrappers hold a reference to that total, so the CountedReads
 * must outlive the files it opened.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "savestate/file_system.h"
#include "support/forwarding_file.h"

namespace varnok::testing {

// The system's files, with every byte read counted.
class CountedReads final : public FileSystem {
 public:
  std::uint64_t bytesRead = 0;
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemFileSystem().open(path, mode, real)) return code;
    file = std::make_unique<Counted>(std::move(real), bytesRead);
    return {};
  }

 private:
  class Counted final : public ForwardingFile {
   public:
    Counted(std::unique_ptr<OpenFile> real, std::uint64_t& count)
        : ForwardingFile(std::move(real)), m_count(count) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      const std::error_code code = ForwardingFile::readAt(offset, buffer, got);
      // Adds what arrived, not what was asked for: a 100-byte buffer that gets 40 bytes adds 40.
      m_count += got;
      return code;
    }

   private:
    std::uint64_t& m_count;
  };
};

}  // namespace varnok::testing
