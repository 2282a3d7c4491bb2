/*
 * Steps from chunk to chunk, starting after the signature and the version, until it meets the
 * RAM's id or the end's. The same walk serves a bare state and one inside a RetroArch MEM block,
 * because positions count from the start of the given reader and base() is added to the result.
 */
#include <array>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// PicoDrive's core state: its signature and a version, then chunks [u8 id][u32 LE length][data]
// until id 0. Which chunks come before the RAM, and how long they are, varies: walk them.
class PicoDrive final : public InPlaceFormat {
 public:
  static constexpr std::string_view Signature = "PicoSEXT";
  // Eight letters and four version bytes, so the first chunk's header is at 12. The version is
  // passed over, not checked.
  static constexpr std::uint64_t HeaderLength = Signature.size() + 4;
  static constexpr std::uint8_t EndId = 0;
  static constexpr std::uint8_t RamId = 2;

  std::string_view what() const override { return "a PicoDrive state (PicoSEXT)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, Signature);
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    std::uint64_t at = HeaderLength;
    for (;;) {
      std::array<std::uint8_t, 5> header{};
      if (const std::error_code code = state.read(at, header))
        return code == FormatErrc::Damaged ? damaged(what(), "it ends inside its chunks")
                                           : readFailed(code);
      const std::uint32_t length = littleEndian32(std::span(header).last<4>());
      // Tested before the length is used, so the length that the end chunk gives does not matter.
      if (header[0] == EndId)
        return Refusal{FormatErrc::Damaged, "it is " + std::string(what()) +
                                                " that holds no RAM chunk (id 2); the editor "
                                                "finds nothing to edit in it"};
      const std::uint64_t data = at + header.size();
      if (!state.holds(data, length))
        return damaged(what(), "chunk " + std::to_string(header[0]) + " runs past its end");
      if (header[0] == RamId) {
        if (length != WorkRamLength)
          return damaged(what(),
                         "its RAM chunk is " + std::to_string(length) + " bytes long, not 65,536");
        ram = {state.base() + data, RamByteOrder::WordSwapped};
        return std::nullopt;
      }
      // Chunks have no padding: a first chunk of 100 bytes has its header at 12 and its data at
      // 17, and the next header is at 117.
      at = data + length;
    }
  }
};

}  // namespace

const InPlaceFormat& picoDriveFormat() {
  static const PicoDrive format;
  return format;
}

}  // namespace varnok
