/*
 * Passes the steps of replacing a state file to the system's own calls and makes one chosen step
 * fail. Steps on paths and folders are checked in FailingReplace itself, those on the new file in
 * the wrapper that createNew hands back. A test sets failAt, runs a save or a put-back, and looks
 * at what is left on disk.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "savestate/file_system.h"
#include "savestate/whole_file.h"
#include "support/forwarding_file.h"

namespace varnok::testing {

enum class ReplaceStep {
  None,
  Inspect,
  CreateNew,
  Write,
  Flush,
  ReadBack,
  // Reads succeed but return an altered byte, so only a comparison with the written bytes can
  // notice it.
  Differs,
  Close,
  Replace,
  FlushFolder
};

// The system's calls that put a whole new file in a state's place, with one of them made to fail.
class FailingReplace final : public ReplacementFiles {
 public:
  ReplaceStep failAt = ReplaceStep::None;

  std::error_code inspect(const std::filesystem::path& state, ReplacedFileFacts& facts) override {
    if (failAt == ReplaceStep::Inspect) return std::make_error_code(std::errc::io_error);
    return systemReplacementFiles().inspect(state, facts);
  }
  std::error_code createNew(const std::filesystem::path& path, const ReplacedFileFacts& like,
                            std::unique_ptr<OpenFile>& file) override {
    if (failAt == ReplaceStep::CreateNew) return std::make_error_code(std::errc::permission_denied);
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemReplacementFiles().createNew(path, like, real))
      return code;
    // The file keeps a copy of failAt, so a later change to it does not reach a file already
    // created.
    file = std::make_unique<File>(std::move(real), failAt);
    return {};
  }
  std::error_code replace(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    if (failAt == ReplaceStep::Replace) return std::make_error_code(std::errc::cross_device_link);
    return systemReplacementFiles().replace(from, to);
  }
  std::error_code flushFolder(const std::filesystem::path& folder) override {
    if (failAt == ReplaceStep::FlushFolder) return std::make_error_code(std::errc::io_error);
    return systemReplacementFiles().flushFolder(folder);
  }
  std::error_code remove(const std::filesystem::path& path) override {
    // Has no failing step, so a caller can still delete the new file after another step failed.
    return systemReplacementFiles().remove(path);
  }

 private:
  class File final : public ForwardingFile {
   public:
    File(std::unique_ptr<OpenFile> real, ReplaceStep failAt)
        : ForwardingFile(std::move(real)), m_at(failAt) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      if (m_at == ReplaceStep::ReadBack) return std::make_error_code(std::errc::io_error);
      const std::error_code code = ForwardingFile::readAt(offset, buffer, got);
      // Flips the top bit of the last byte read, so 0x12 becomes 0x92. The test of got keeps an
      // empty read from indexing before the buffer.
      if (m_at == ReplaceStep::Differs && got > 0) buffer[got - 1] ^= 0x80;
      return code;
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      if (m_at != ReplaceStep::Write) return ForwardingFile::writeAt(offset, data, written);
      // A third goes through before the error, leaving a partial file: of a 72,400-byte call,
      // 24,133 bytes.
      ForwardingFile::writeAt(offset, data.first(data.size() / 3), written);
      return std::make_error_code(std::errc::no_space_on_device);
    }
    std::error_code flush() override {
      if (m_at == ReplaceStep::Flush) return std::make_error_code(std::errc::io_error);
      return ForwardingFile::flush();
    }
    std::error_code close() override {
      // The real file is closed first even when failure is reported, so no open handle stands in
      // the way of removing it.
      const std::error_code code = ForwardingFile::close();
      if (m_at == ReplaceStep::Close) return std::make_error_code(std::errc::io_error);
      return code;
    }

   private:
    ReplaceStep m_at;
  };
};

}  // namespace varnok::testing
