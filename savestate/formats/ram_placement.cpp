/*
 * Translates a region given by its 68000 address into a range of the state's bytes, and copies it
 * out or in. Callers of readRam and writeRam deal in the 68000's order; bytes are exchanged on the
 * copy when reading, and inside the content itself when writing.
 */
#include "ram_placement.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace varnok {

ByteRange stateRange(const RamPlacement& ram, RamRegion region) {
  assert(region.address >= WorkRamStart &&
         region.address - WorkRamStart + region.length <= WorkRamLength);
  assert(ram.order == RamByteOrder::BigEndian || wordAligned(region));
  // With the RAM at offset 16, the region at $FFE800 starts at 16 + 0xE800 = 59,408.
  return {ram.offset + (region.address - WorkRamStart), region.length};
}

void toRamOrder(RamByteOrder order, std::span<std::uint8_t> bytes) {
  if (order == RamByteOrder::BigEndian) return;
  // Pairs count from the start of bytes, so that must be a word boundary in the RAM.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

std::vector<std::uint8_t> readRam(std::span<const std::uint8_t> content, const RamPlacement& ram,
                                  RamRegion region) {
  const ByteRange range = stateRange(ram, region);
  const auto from = content.subspan(static_cast<std::size_t>(range.offset), range.length);
  std::vector<std::uint8_t> bytes(from.begin(), from.end());
  toRamOrder(ram.order, bytes);
  return bytes;
}

void writeRam(std::span<std::uint8_t> content, const RamPlacement& ram, RamRegion region,
              std::span<const std::uint8_t> bytes) {
  assert(bytes.size() == region.length);
  const ByteRange range = stateRange(ram, region);
  const auto to = content.subspan(static_cast<std::size_t>(range.offset), range.length);
  std::ranges::copy(bytes, to.begin());
  toStateOrder(ram.order, to);
}

}  // namespace varnok
