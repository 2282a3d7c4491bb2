/*
 * Gives bounded reads of a state, from a file or from memory, and converts numbers without regard
 * to the machine's own byte order. A StateReader checks an offset against its own length, then
 * adds its base before calling the read function it carries.
 */
#include "state_reader.h"

#include <algorithm>

#include "refusal.h"

namespace varnok {

ReadAt readFromBytes(std::span<const std::uint8_t> bytes) {
  // The lambda copies the span, not the bytes, so the memory must outlive the returned function.
  // With 10 bytes, a read of 4 at offset 8 gives 2 and no error.
  return [bytes](std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& bytesRead) {
    bytesRead = 0;
    if (offset >= bytes.size()) return std::error_code();
    const auto from = bytes.subspan(static_cast<std::size_t>(offset));
    bytesRead = std::min(buffer.size(), from.size());
    std::copy_n(from.begin(), bytesRead, buffer.begin());
    return std::error_code();
  };
}

StateReader StateReader::part(std::uint64_t offset, std::uint64_t length) const {
  StateReader inner(m_read, length);
  // Bases add up: a part at 20 within a part at 100 has base 120.
  inner.m_base = m_base + offset;
  return inner;
}

std::error_code StateReader::read(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
  if (!holds(offset, buffer.size())) return FormatErrc::Damaged;
  std::size_t got = 0;
  if (const std::error_code code = m_read(m_base + offset, buffer, got)) return code;
  // The source can end sooner than the length this reader was given.
  if (got < buffer.size()) return FormatErrc::Damaged;
  return {};
}

std::uint16_t bigEndian16(std::span<const std::uint8_t, 2> bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t bigEndian32(std::span<const std::uint8_t, 4> bytes) {
  // Widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit an int.
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::uint32_t littleEndian32(std::span<const std::uint8_t, 4> bytes) {
  return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[1]} << 8 | bytes[0];
}

std::uint64_t littleEndian64(std::span<const std::uint8_t, 8> bytes) {
  std::uint64_t value = 0;
  // Runs from the last byte to the first, so 34 12 followed by zeros gives 0x1234.
  for (std::size_t i = 8; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void putLittleEndian32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

void putLittleEndian64(std::span<std::uint8_t, 8> bytes, std::uint64_t value) {
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace varnok
