#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "character_record.h"
#include "file_system.h"
#include "formats/format.h"
#include "formats/ram_placement.h"
#include "formats/state_formats.h"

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
  const ContainerFormat* container = nullptr;  // a compressed state, read whole and decoded
  std::error_code code;  // why not, with reason: a refusal of the format, or a failed read
  std::string reason;
};

// Finds the party in the state of length bytes open as file, from the first bytes read from its
// start (firstBytes, as many as were read) and, where the format has them, its headers; or names
// the container a compressed state comes in.
PartySearch findParty(std::span<const std::uint8_t> firstBytes, std::uint64_t length,
                      OpenFile& file);

// How many bytes of the span a state of length bytes holds that the editor reads and compares:
// the whole span when the file reaches the money, else the block alone (or what there is of it).
std::size_t spanBytesHeld(const PartyPlace& place, std::uint64_t length);

// A compressed state read whole and decoded: its file's bytes, its content, and the span from the
// party through the money in the 68000's order. Refused (code, reason) as a load or save refuses.
struct OpenedContainer {
  std::vector<std::uint8_t> fileBytes;
  DecodedState decoded;
  std::array<std::uint8_t, PartySpanLength> span{};
  std::error_code code;
  std::string reason;
  bool changedWhileRead = false;  // the file was not length bytes long when read
};
OpenedContainer openContainer(const ContainerFormat& container, std::uint64_t length,
                              OpenFile& file, std::vector<std::uint8_t> alreadyRead = {});

}  // namespace varnok
