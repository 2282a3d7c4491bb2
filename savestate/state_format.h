#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "character_record.h"

namespace varnok {

// The layout Genecyst gave its states, which Gens and its descendants, Kega Fusion, DGen, Helios
// and BlastEm (with its own format turned off) also write: a header that begins with "GST", then
// the machine's memories at fixed offsets. The editor needs only the 68000's 64 KiB of work RAM,
// stored in big-endian order.
inline constexpr std::string_view GenecystSignature = "GST";  // 47 53 54
inline constexpr std::size_t WorkRamOffset = 0x2478;
inline constexpr std::size_t WorkRamSize = 0x10000;
inline constexpr std::size_t WorkRamEnd = WorkRamOffset + WorkRamSize;  // 0x12478
// Genecyst's own length; Gens writes longer states whose first bytes are laid out alike.
inline constexpr std::size_t GenecystStateLength = 140'408;

// The party lives at RAM $FFE800-$FFEE8F and the money at $FFF600.
static_assert(PartyBlockOffset == WorkRamOffset + 0xE800);
static_assert(PartyBlockEnd == WorkRamOffset + 0xEE90);
static_assert(MoneyOffset == WorkRamOffset + 0xF600);
static_assert(MoneyEnd <= WorkRamEnd && WorkRamEnd <= GenecystStateLength);

// More header bytes as Genecyst itself writes them. The editor checks only the signature; these
// make a state that looks like one a player brings (the demo, the tests' states).
inline constexpr std::size_t GenecystMarkerOffset = 6;
inline constexpr std::array<std::uint8_t, 2> GenecystMarker{0xE0, 0x40};
inline constexpr std::size_t StateVersionOffset = 0x50;
inline constexpr std::uint8_t GenecystVersion = 0;
inline constexpr std::size_t StateSystemOffset = 0x52;
inline constexpr std::uint8_t GenesisSystem = 0;
inline constexpr std::size_t GenecystHeaderEnd = StateSystemOffset + 1;

// Puts Genecyst's header bytes at the start of state, which is at least GenecystHeaderEnd long,
// and leaves the bytes between them as they are.
void writeGenecystHeader(std::span<std::uint8_t> state);

// Why a file that begins with firstBytes is no Genecyst-layout state, as a clause naming what it
// looks like ("it is a zip archive, ..."); nothing for a file that begins with the signature.
// Any number of first bytes may be given, none included.
std::optional<std::string> formatRefusal(std::span<const std::uint8_t> firstBytes);

}  // namespace varnok
