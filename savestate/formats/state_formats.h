#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format.h"

// What the load, the save, the backup and the watch ask of the formats, so that none of them
// knows a container.
//
// A state kept in place: recognise its first bytes, locateRam through the open file's reads,
// then read and write the party's and the money's stateRange, turned with toRamOrder and
// toStateOrder. A compressed state: refuseContainerLength, read the file whole, decodeState,
// readRam and writeRam on the content, encode it into a new file, and put that in the state's
// place with replaceWholeFile (savestate/whole_file.h).
namespace varnok {

// A state kept in place has inPlace set; a compressed one has container set, and its content's
// own format is known once it is decoded.
struct Recognised {
  const InPlaceFormat* inPlace = nullptr;
  const ContainerFormat* container = nullptr;
};

// Genital 1.0 and 1.1 mark their states at the end of the file rather than at the start.
inline constexpr std::size_t LastBytesNeeded = 3;

// Picks the format from the state's first FirstBytesNeeded bytes (fewer when the file is
// shorter), or refuses it with words that say what it is and what the player can do. lastBytes,
// the file's last LastBytesNeeded bytes, only names a file whose start names nothing.
MaybeRefusal recognise(std::span<const std::uint8_t> firstBytes, Recognised& found,
                       std::span<const std::uint8_t> lastBytes = {});

// A compressed state, read whole, decoded, and its RAM found in the content.
struct DecodedState {
  std::vector<std::uint8_t> content;
  const InPlaceFormat* inner = nullptr;
  RamPlacement ram;
};

// Refuses a container file too long to be read whole, before a byte of it is read.
MaybeRefusal refuseContainerLength(const ContainerFormat& container, std::uint64_t fileLength);
// Decodes file, then recognises its content and finds the RAM in it. content may keep memory
// from an earlier decode.
MaybeRefusal decodeState(const ContainerFormat& container, std::span<const std::uint8_t> file,
                         DecodedState& decoded);

}  // namespace varnok
