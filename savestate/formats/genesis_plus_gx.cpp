#include "format.h"
#include "savestate/thousands.h"

namespace varnok {

namespace {

// The Genesis Plus GX core's own state, which RetroArch wrote bare before 1.9.1 and still wraps
// in its own blocks: the RAM as the core keeps it in memory, in 16-bit words of the host's order.
class GenesisPlusGx final : public InPlaceFormat {
 public:
  // The core loads no state of another length.
  static constexpr std::uint64_t StateLength = 1'036'288;
  static constexpr std::uint64_t RamOffset = 16;

  std::string_view what() const override { return "a Genesis Plus GX state (GENPLUS-GX)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, "GENPLUS-GX");
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    if (state.length() != StateLength)
      return damaged(what(), "it is " + withThousands(state.length()) +
                                 " bytes long, and the core writes and loads only states of " +
                                 withThousands(StateLength));
    ram = {state.base() + RamOffset, RamByteOrder::WordSwapped};
    return std::nullopt;
  }
};

}  // namespace

const InPlaceFormat& genesisPlusGxFormat() {
  static const GenesisPlusGx format;
  return format;
}

}  // namespace varnok
