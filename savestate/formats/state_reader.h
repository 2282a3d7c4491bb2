#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <system_error>
#include <utility>

namespace varnok {

// Reads bytes of a state at an offset, as OpenFile::readAt does: a short read means the end.
using ReadAt = std::function<std::error_code(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                             std::size_t& bytesRead)>;

// Reads from bytes already in memory (a decoded content, a test's file).
ReadAt readFromBytes(std::span<const std::uint8_t> bytes);

// A state, or a part of one, as the walkers see it: its length, and reads of the few header bytes
// they need, each of which must lie wholly inside it.
class StateReader {
 public:
  StateReader(ReadAt read, std::uint64_t length) : m_read(std::move(read)), m_length(length) {}

  std::uint64_t length() const { return m_length; }
  // The part of length bytes at offset, which lies inside this one.
  StateReader part(std::uint64_t offset, std::uint64_t length) const;
  // Whether length bytes at offset lie inside.
  bool holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= m_length && length <= m_length - offset;
  }
  // Fills buffer from offset: FormatErrc::Damaged when the bytes do not all lie inside (or the
  // file ends before them), or the system's reason.
  std::error_code read(std::uint64_t offset, std::span<std::uint8_t> buffer) const;
  // Where this reader's offset 0 lies in the state it was made for.
  std::uint64_t base() const { return m_base; }

 private:
  ReadAt m_read;
  std::uint64_t m_length;
  std::uint64_t m_base = 0;
};

// Little- and big-endian numbers as the formats store them.
std::uint16_t bigEndian16(std::span<const std::uint8_t, 2> bytes);
std::uint32_t bigEndian32(std::span<const std::uint8_t, 4> bytes);
std::uint32_t littleEndian32(std::span<const std::uint8_t, 4> bytes);
std::uint64_t littleEndian64(std::span<const std::uint8_t, 8> bytes);
void putLittleEndian32(std::span<std::uint8_t, 4> bytes, std::uint32_t value);
void putLittleEndian64(std::span<std::uint8_t, 8> bytes, std::uint64_t value);

}  // namespace varnok
