#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <utility>

#include "savestate/file_system.h"

namespace varnok::testing {

// An open file that hands every call to the real file it wraps: a fault overrides the calls it
// changes and leaves the others to this.
class ForwardingFile : public OpenFile {
 public:
  explicit ForwardingFile(std::unique_ptr<OpenFile> real) : m_real(std::move(real)) {}

  std::error_code size(std::uint64_t& bytes) override { return m_real->size(bytes); }
  std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                         std::size_t& bytesRead) override {
    return m_real->readAt(offset, buffer, bytesRead);
  }
  std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                          std::size_t& bytesWritten) override {
    return m_real->writeAt(offset, data, bytesWritten);
  }
  std::error_code flush() override { return m_real->flush(); }
  std::error_code stamp(FileStamp& now) override { return m_real->stamp(now); }
  std::error_code copyTo(OpenFile& target, std::uint64_t length, std::uint64_t& copied) override {
    return m_real->copyTo(target, length, copied);
  }
  std::error_code close() override { return m_real->close(); }

 private:
  std::unique_ptr<OpenFile> m_real;
};

}  // namespace varnok::testing
