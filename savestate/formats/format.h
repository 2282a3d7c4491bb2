#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ram_placement.h"
#include "refusal.h"
#include "state_reader.h"

namespace varnok {

// The first bytes that tell every format apart.
inline constexpr std::size_t FirstBytesNeeded = 16;
// The most a container may decode to, and the longest container file read whole: a Genesis state
// is at most a few MiB, so more is damage, or not a state.
inline constexpr std::size_t MaxDecodedLength = std::size_t{64} << 20;  // 64 MiB

// A state whose RAM lies in its file as it is, so that a save writes only the bytes it changes.
class InPlaceFormat {
 public:
  virtual ~InPlaceFormat() = default;
  // The format as the player's messages name it: "a RetroArch state (RASTATE)".
  virtual std::string_view what() const = 0;
  // Whether the state begins with this format's bytes; firstBytes may be fewer than
  // FirstBytesNeeded when the state is shorter.
  virtual bool recognises(std::span<const std::uint8_t> firstBytes) const = 0;
  // Finds RAM $FF0000 in state, reading only the headers on the way to it. Every format but the
  // Genecyst layout also makes sure that all of the RAM lies inside the state; for that one the
  // caller measures what it needs, as before.
  virtual MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const = 0;
};

// A state kept inside a compressed container, which a save writes again as a whole new file.
class ContainerFormat {
 public:
  virtual ~ContainerFormat() = default;
  virtual std::string_view what() const = 0;
  virtual bool recognises(std::span<const std::uint8_t> firstBytes) const = 0;
  // Whether content of this format may be inside, and what may, as the messages name it.
  virtual bool holds(const InPlaceFormat& inner) const = 0;
  virtual std::string_view holdsWhat() const = 0;
  // The content, never longer than MaxDecodedLength.
  virtual MaybeRefusal decode(std::span<const std::uint8_t> file,
                              std::vector<std::uint8_t>& content) const = 0;
  // A whole new file holding content, as the emulator writes one; original, the file as it was
  // decoded, lends its header (RZIP's chunk size).
  virtual MaybeRefusal encode(std::span<const std::uint8_t> original,
                              std::span<const std::uint8_t> content,
                              std::vector<std::uint8_t>& file) const = 0;
};

// Whether bytes begins with signature.
bool beginsWith(std::span<const std::uint8_t> bytes, std::string_view signature);

// The formats, one file each.
const InPlaceFormat& genecystFormat();
const InPlaceFormat& heliosFormat();
const InPlaceFormat& genesisPlusGxFormat();
const InPlaceFormat& picoDriveFormat();
const InPlaceFormat& retroArchFormat();
const InPlaceFormat& blastEmFormat();
const InPlaceFormat& mednafenFormat();
const ContainerFormat& rzipFormat();
const ContainerFormat& mednafenGzipFormat();

}  // namespace varnok
