#include "format.h"
#include "savestate/state_format.h"

namespace varnok {

namespace {

// Genecyst's layout, which Gens, DGen and BlastEm (with state_format gst) also write, and Kega
// Fusion by other emulators' authors' account, which no source here confirms: the RAM at a fixed
// offset. Gens writes longer files laid out alike, so the length is the load's and the save's to
// measure, as it always was.
class Genecyst final : public InPlaceFormat {
 public:
  std::string_view what() const override { return "a Genecyst-layout save state (GST)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, GenecystSignature);
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    ram = {state.base() + WorkRamOffset, RamByteOrder::BigEndian};
    return std::nullopt;
  }
};

}  // namespace

const InPlaceFormat& genecystFormat() {
  static const Genecyst format;
  return format;
}

}  // namespace varnok
