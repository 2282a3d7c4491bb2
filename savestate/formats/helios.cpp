#include <array>

#include "format.h"
#include "savestate/state_format.h"
#include "savestate/thousands.h"

namespace varnok {

namespace {

// Helios (since 2020) keeps Genecyst's layout under its own signature, and appends its chips'
// data after 0x22478, which it finds by searching: a write inside the RAM moves none of it.
class Helios final : public InPlaceFormat {
 public:
  std::string_view what() const override { return "a Helios save state (GSH)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, "GSH") &&
           firstBytes.size() >= GenecystMarkerOffset + GenecystMarker.size() &&
           firstBytes[GenecystMarkerOffset] == GenecystMarker[0] &&
           firstBytes[GenecystMarkerOffset + 1] == GenecystMarker[1];
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    if (state.length() < GenecystStateLength)
      return damaged(what(), "it is " + withThousands(state.length()) +
                                 " bytes long, and Helios writes at least " +
                                 withThousands(GenecystStateLength));
    ram = {state.base() + WorkRamOffset, RamByteOrder::BigEndian};
    return std::nullopt;
  }
};

}  // namespace

const InPlaceFormat& heliosFormat() {
  static const Helios format;
  return format;
}

}  // namespace varnok
