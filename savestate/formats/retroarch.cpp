/*
 * Finds the RAM in two stages: locateRam steps over blocks until it reaches MEM, then
 * locateInCoreState works out which core wrote the data inside and lets that core's format place
 * the RAM. The inner format gets a reader of MEM's data alone, so its length checks measure the
 * core's state, while base() keeps its offset counted in the whole file. Its answer, a placement
 * or a refusal, is returned unchanged.
 */
#include <array>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// RetroArch's own state (1.9.1 and later): blocks [4-byte tag][u32 LE size][data padded to 8],
// the core's state in MEM, then others (ACHV, RPLY, ...) up to END. Only MEM is the editor's; a
// save writes inside it and leaves every other block and the padding as they are.
class RetroArch final : public InPlaceFormat {
 public:
  static constexpr std::string_view Signature = "RASTATE";
  static constexpr std::uint8_t Version = 1;
  static constexpr std::uint64_t HeaderLength = Signature.size() + 1;
  static constexpr std::uint64_t BlockHeaderLength = 8;
  static constexpr std::uint64_t Padding = 8;

  std::string_view what() const override { return "a RetroArch state (RASTATE)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, Signature);
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    std::array<std::uint8_t, HeaderLength> header{};
    if (const std::error_code code = state.read(0, header))
      return code == FormatErrc::Damaged ? damaged(what(), "it ends inside its header")
                                         : readFailed(code);
    // The version is the byte after the seven letters. recognises does not look at it, so a state
    // of another version gets this message.
    if (header.back() != Version)
      return Refusal{FormatErrc::RefusedFormat,
                     "it is a RetroArch state of version " + std::to_string(header.back()) +
                         ", which the editor does not know (it reads version 1)"};
    std::uint64_t at = HeaderLength;
    for (;;) {
      std::array<std::uint8_t, BlockHeaderLength> block{};
      if (const std::error_code code = state.read(at, block))
        return code == FormatErrc::Damaged ? damaged(what(), "it ends before its END block")
                                           : readFailed(code);
      const std::string_view tag(reinterpret_cast<const char*>(block.data()), 4);
      const std::uint64_t size = littleEndian32(std::span(block).last<4>());
      const std::uint64_t data = at + BlockHeaderLength;
      // Tags are four bytes filled up with spaces, so the space belongs to the comparison. END is
      // tested before its size is used.
      if (tag == "END ")
        return Refusal{FormatErrc::RefusedFormat,
                       "it is " + std::string(what()) +
                           " without the core's state (no MEM block); the editor finds nothing "
                           "to edit in it"};
      // RetroArch itself never measures a block against the file.
      if (!state.holds(data, size))
        return damaged(what(), "its " + std::string(tag.substr(0, tag.find_last_not_of(' ') + 1)) +
                                   " block runs past its end");
      // The size goes in without the padding, since a Genesis Plus GX state must have one exact
      // length. When MEM is the first block, its data are at 16 and that core's RAM, 16 bytes
      // further, is at 32.
      if (tag == "MEM ") return locateInCoreState(state.part(data, size), ram);
      // The size does not count the padding, so it is rounded up to a multiple of 8: 13 gives 20 /
      // 8 * 8 = 16, and 16 stays 16. Without this, the next header would be read from inside the
      // padding.
      at = data + (size + Padding - 1) / Padding * Padding;
    }
  }

 private:
  MaybeRefusal locateInCoreState(const StateReader& core, RamPlacement& ram) const {
    // A MEM block may hold fewer than 16 bytes, and asking for more than it has would be reported
    // as damage. recognises is given just the bytes read, not the zeros left after them.
    std::array<std::uint8_t, FirstBytesNeeded> first{};
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), core.length()));
    if (const std::error_code code = core.read(0, std::span(first).first(length)))
      return code == FormatErrc::Damaged ? damaged(what(), "it ends inside its MEM block")
                                         : readFailed(code);
    // The first format that recognises the bytes gives the final answer. A core added here must be
    // named in the message below too.
    for (const InPlaceFormat* format : {&genesisPlusGxFormat(), &picoDriveFormat()})
      if (format->recognises(std::span(first).first(length))) return format->locateRam(core, ram);
    return Refusal{FormatErrc::RefusedFormat,
                   "it is " + std::string(what()) +
                       " of a core whose state the editor does not know (it knows Genesis Plus "
                       "GX and PicoDrive)"};
  }
};

}  // namespace

const InPlaceFormat& retroArchFormat() {
  static const RetroArch format;
  return format;
}

}  // namespace varnok
