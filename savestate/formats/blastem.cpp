/*
 * Recognises a state by the six letters it begins with, then walks its sections from byte 8 until
 * it meets id 10, whose data hold the RAM in the 68000's own byte order. Before a section's size
 * is used to reach the next one, its data are checked to lie inside the state. The walk ends with
 * a placement, or with a refusal when no whole header is left, a section runs past the end, the
 * RAM's size is wrong or a read fails.
 */
#include <array>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// BlastEm's own format: sections [u16 BE id][u32 BE size][data]. The main RAM's section begins
// with the RAM's size in KiB; where it lies depends on the sections before it.
class BlastEm final : public InPlaceFormat {
 public:
  static constexpr std::string_view Signature = "BLSTSZ\x01\x07";
  static constexpr std::uint16_t MainRamId = 10;
  static constexpr std::uint8_t RamKiB = WorkRamLength / 1024;

  std::string_view what() const override { return "a BlastEm state (BLSTSZ)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    // The two version bytes are left out here, so that a state of another version is still taken
    // for BlastEm's and locateRam can refuse it by name.
    return beginsWith(firstBytes, Signature.substr(0, 6));
  }
  MaybeRefusal locateRam(const StateReader& state, RamPlacement& ram) const override {
    std::array<std::uint8_t, Signature.size()> header{};
    if (const std::error_code code = state.read(0, header))
      return code == FormatErrc::Damaged ? damaged(what(), "it ends inside its header")
                                         : readFailed(code);
    if (!beginsWith(header, Signature))
      return Refusal{FormatErrc::RefusedFormat,
                     "it is a BlastEm state of a version the editor does not know"};
    std::uint64_t at = Signature.size();
    for (;;) {
      std::array<std::uint8_t, 7> section{};  // the header and, for the RAM, its size byte
      const std::uint64_t headerLength = 6;
      if (!state.holds(at, headerLength))
        return Refusal{FormatErrc::Damaged,
                       "it is " + std::string(what()) +
                           " without the main RAM's section (10); it is cut short or damaged"};
      // A section without data at the very end has six bytes and no seventh, so asking for seven
      // would fail there. section[6] then stays zero, and is not looked at before the size has
      // shown that the section has data.
      const std::size_t wanted = state.holds(at, section.size()) ? section.size() : headerLength;
      if (const std::error_code code = state.read(at, std::span(section).first(wanted)))
        return code == FormatErrc::Damaged ? damaged(what(), "it ends inside its sections")
                                           : readFailed(code);
      const std::uint16_t id = bigEndian16(std::span(section).first<2>());
      const std::uint64_t size = bigEndian32(std::span(section).subspan<2, 4>());
      const std::uint64_t data = at + headerLength;
      if (!state.holds(data, size))
        return damaged(what(), "section " + std::to_string(id) + " runs past its end");
      if (id == MainRamId) {
        // The size byte and 65,536 bytes of RAM make 65,537 the least. A longer section is
        // accepted, and what follows the RAM in it is ignored.
        if (size < 1 + WorkRamLength)
          return damaged(what(), "its main RAM section is " + std::to_string(size) +
                                     " bytes long, too short for 64 KiB of RAM");
        if (section[6] != RamKiB)
          return damaged(what(), "its main RAM section gives the RAM's size as " +
                                     std::to_string(section[6]) + " KiB, not 64");
        // The RAM starts after the size byte: in a first section the header is at 8, the data at
        // 14 and the RAM at 15, counted from base().
        ram = {state.base() + data + 1, RamByteOrder::BigEndian};
        return std::nullopt;
      }
      at = data + size;
    }
  }
};

}  // namespace

const InPlaceFormat& blastEmFormat() {
  static const BlastEm format;
  return format;
}

}  // namespace varnok
