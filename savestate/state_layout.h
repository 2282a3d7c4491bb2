#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "character_record.h"
#include "file_system.h"
#include "formats/ram_placement.h"

namespace varnok {

// The bytes from the party block's first through the money's last, in RAM as in every state kept
// in place: one read takes both.
inline constexpr std::size_t PartySpanLength = PartyToMoneyRegion.length;
inline constexpr std::size_t MoneyInSpan = MoneyRegion.address - PartyRegion.address;
static_assert(PartySpanLength == MoneyEnd - PartyBlockOffset);

// Where a state kept in place holds the party and the money: the file offset of the span's first
// byte, and the byte order of the RAM around it.
struct PartyPlace {
  std::uint64_t spanOffset = 0;
  RamByteOrder order = RamByteOrder::BigEndian;
};

// The first bytes every read of a state takes: enough to tell the formats apart, and, for the
// Genecyst layout, the party and the money too, so that its load stays one read.
inline constexpr std::size_t FirstReadLength = MoneyEnd;

struct PartySearch {
  std::optional<PartyPlace> place;
  std::error_code code;  // why not, with reason: a refusal of the format, or a failed read
  std::string reason;
};

// Finds the party in the state of length bytes open as file, from the first bytes read from its
// start (firstBytes, as many as were read) and, where the format has them, its headers.
PartySearch findParty(std::span<const std::uint8_t> firstBytes, std::uint64_t length,
                      OpenFile& file);

// How many bytes of the span a state of length bytes holds that the editor reads and compares:
// the whole span when the file reaches the money, else the block alone (or what there is of it).
std::size_t spanBytesHeld(const PartyPlace& place, std::uint64_t length);

}  // namespace varnok
