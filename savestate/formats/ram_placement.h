#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "savestate/character_record.h"

namespace varnok {

// The 68000's work RAM, $FF0000-$FFFFFF, which every state the editor opens keeps whole.
inline constexpr std::uint32_t WorkRamStart = 0xFF0000;
inline constexpr std::size_t WorkRamLength = 0x10000;

// How a state keeps the RAM: as the 68000 sees it, or as 16-bit words in a little-endian host's
// order, so that RAM byte $FF0000+a lies at a XOR 1.
enum class RamByteOrder { BigEndian, WordSwapped };

// Where RAM $FF0000 lies in a state's bytes: in the file for a state kept in place, in the
// decoded content for a compressed one.
struct RamPlacement {
  std::uint64_t offset = 0;
  RamByteOrder order = RamByteOrder::BigEndian;
  friend bool operator==(const RamPlacement&, const RamPlacement&) = default;
};

// A range of RAM by its 68000 address. In a word-swapped RAM a range that starts and ends on a
// word boundary is still one range of the state's bytes, its bytes exchanged in pairs.
struct RamRegion {
  std::uint32_t address = 0;
  std::size_t length = 0;
};
constexpr bool wordAligned(RamRegion region) {
  return region.address % 2 == 0 && region.length % 2 == 0;
}
inline constexpr RamRegion PartyRegion{0xFFE800, PartyBlockSize};
inline constexpr RamRegion MoneyRegion{0xFFF600, MaxMoneyBytes.size()};
static_assert(wordAligned(PartyRegion) && wordAligned(MoneyRegion));
// From the party's first byte to the money's last, the range one read takes for both.
inline constexpr RamRegion PartyToMoneyRegion{
    PartyRegion.address, MoneyRegion.address + MoneyRegion.length - PartyRegion.address};
static_assert(wordAligned(PartyToMoneyRegion));

struct ByteRange {
  std::uint64_t offset = 0;
  std::size_t length = 0;
  std::uint64_t end() const { return offset + length; }
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Where region lies in the state's bytes. region lies in work RAM and, for a word-swapped RAM,
// is word-aligned.
ByteRange stateRange(const RamPlacement& ram, RamRegion region);

// Turns bytes of a word-aligned region between the state's order and the 68000's; the same
// exchange goes both ways.
void toRamOrder(RamByteOrder order, std::span<std::uint8_t> bytes);
inline void toStateOrder(RamByteOrder order, std::span<std::uint8_t> bytes) {
  toRamOrder(order, bytes);
}

// The region's bytes in the 68000's order, from decoded content that holds the RAM at ram.
std::vector<std::uint8_t> readRam(std::span<const std::uint8_t> content, const RamPlacement& ram,
                                  RamRegion region);
// Puts bytes, in the 68000's order and region.length long, into content at the region's place.
void writeRam(std::span<std::uint8_t> content, const RamPlacement& ram, RamRegion region,
              std::span<const std::uint8_t> bytes);

}  // namespace varnok
