#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "savestate/file_system.h"
#include "savestate/state_restore.h"

namespace varnok::testing {

enum class ReplaceStep {
  None,
  CreateNew,
  Write,
  Flush,
  Size,
  ReadBack,
  Differs,
  Close,
  Permissions,
  SetPermissions,
  Replace,
  FlushFolder
};

// The system's files with one step of the new file's road made to fail.
class FailingReplace final : public ReplaceFiles {
 public:
  ReplaceStep failAt = ReplaceStep::None;

  std::error_code createNew(const std::filesystem::path& path,
                            std::unique_ptr<OpenFile>& file) override {
    if (failAt == ReplaceStep::CreateNew) return std::make_error_code(std::errc::permission_denied);
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemReplaceFiles().createNew(path, real)) return code;
    file = std::make_unique<File>(std::move(real), failAt);
    return {};
  }
  std::error_code permissions(const std::filesystem::path& path,
                              std::filesystem::perms& perms) override {
    if (failAt == ReplaceStep::Permissions) return std::make_error_code(std::errc::io_error);
    return systemReplaceFiles().permissions(path, perms);
  }
  std::error_code setPermissions(const std::filesystem::path& path,
                                 std::filesystem::perms perms) override {
    if (failAt == ReplaceStep::SetPermissions)
      return std::make_error_code(std::errc::not_supported);
    return systemReplaceFiles().setPermissions(path, perms);
  }
  std::error_code replace(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    if (failAt == ReplaceStep::Replace) return std::make_error_code(std::errc::cross_device_link);
    return systemReplaceFiles().replace(from, to);
  }
  std::error_code flushFolder(const std::filesystem::path& folder) override {
    if (failAt == ReplaceStep::FlushFolder) return std::make_error_code(std::errc::io_error);
    return systemReplaceFiles().flushFolder(folder);
  }
  std::error_code remove(const std::filesystem::path& path) override {
    return systemReplaceFiles().remove(path);
  }

 private:
  class File final : public OpenFile {
   public:
    File(std::unique_ptr<OpenFile> real, ReplaceStep failAt)
        : m_real(std::move(real)), m_at(failAt) {}
    std::error_code size(std::uint64_t& bytes) override {
      if (m_at == ReplaceStep::Size) return std::make_error_code(std::errc::io_error);
      return m_real->size(bytes);
    }
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      if (m_at == ReplaceStep::ReadBack) return std::make_error_code(std::errc::io_error);
      const std::error_code code = m_real->readAt(offset, buffer, got);
      if (m_at == ReplaceStep::Differs && got > 0) buffer[got - 1] ^= 0x80;
      return code;
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      if (m_at != ReplaceStep::Write) return m_real->writeAt(offset, data, written);
      m_real->writeAt(offset, data.first(data.size() / 3), written);
      return std::make_error_code(std::errc::no_space_on_device);
    }
    std::error_code flush() override {
      if (m_at == ReplaceStep::Flush) return std::make_error_code(std::errc::io_error);
      return m_real->flush();
    }
    std::error_code close() override {
      const std::error_code code = m_real->close();
      if (m_at == ReplaceStep::Close) return std::make_error_code(std::errc::io_error);
      return code;
    }

   private:
    std::unique_ptr<OpenFile> m_real;
    ReplaceStep m_at;
  };
};

}  // namespace varnok::testing
