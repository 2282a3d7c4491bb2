/*
 * Finds the RAM through two nested lists: locateRam passes the header and the preview and steps
 * through the sections to MAIN, then locateInMain steps through MAIN's variables to work_ram. The
 * sizes on the way are little-endian, while the RAM itself is in the 68000's order. Positions
 * count from the start of the reader in hand, and base() is added at the end to give the place in
 * the whole state. The first MAIN decides: what locateInMain answers is the final result.
 */
#include <algorithm>
#include <array>
#include <string>

#include "format.h"

namespace varnok {

namespace {

// Mednafen's state as it is inside its gzip file, or bare when its compression is turned off: a
// header, a preview picture, then sections [32-byte name][u32 LE size] of variables
// [u8 name length][name][u32 LE size][data]. The RAM is MAIN's variable work_ram.
class Mednafen final : public InPlaceFormat {
 public:
  static constexpr std::string_view Signature = "MDFNSVST";
  static constexpr std::uint64_t HeaderLength = 32;
  static constexpr std::size_t TotalLengthAt = 20;
  static constexpr std::size_t PreviewWidthAt = 24;
  static constexpr std::size_t PreviewHeightAt = 28;
  static constexpr std::uint64_t PreviewBytesPerPixel = 3;
  static constexpr std::size_t SectionNameLength = 32;
  static constexpr std::string_view RamSection = "MAIN";
  static constexpr std::string_view RamVariable = "work_ram";

  std::string_view what() const override { return "a Mednafen state (MDFNSVST)"; }
  bool recognises(std::span<const std::uint8_t> firstBytes) const override {
    return beginsWith(firstBytes, Signature);
  }
  MaybeRefusal locateRam(const StateReader& whole, RamPlacement& ram) const override {
    std::array<std::uint8_t, HeaderLength> header{};
    if (const std::error_code code = whole.read(0, header)) return failure(code, "its header");
    const std::uint64_t total = littleEndian32(std::span(header).subspan<TotalLengthAt, 4>());
    const std::uint64_t width = littleEndian32(std::span(header).subspan<PreviewWidthAt, 4>());
    const std::uint64_t height = littleEndian32(std::span(header).subspan<PreviewHeightAt, 4>());
    // A length under 32 would end inside the header just read, and one over the reader's length
    // means that bytes are missing. A length shorter than what the reader holds is accepted:
    // part() then keeps the walk inside it, and the bytes after it are not looked at.
    if (total > whole.length() || total < HeaderLength)
      return damaged(what(), "its header gives a length of " + std::to_string(total) +
                                 " bytes, and it holds " + std::to_string(whole.length()));
    const StateReader state = whole.part(0, total);
    // Both at most 2^32, so the product fits.
    const std::uint64_t preview = width * height * PreviewBytesPerPixel;
    if (!state.holds(HeaderLength, preview))
      return damaged(what(), "its preview runs past its end");

    std::uint64_t at = HeaderLength + preview;
    for (;;) {
      std::array<std::uint8_t, SectionNameLength + 4> section{};
      // Sections have no end mark, so the walk is over when fewer than 36 bytes are left. That
      // counts as a state without the RAM, not as a damaged one.
      if (!state.holds(at, section.size()))
        return Refusal{FormatErrc::RefusedFormat,
                       "it is " + std::string(what()) +
                           " without the main RAM (section MAIN, work_ram); the editor finds "
                           "nothing to edit in it"};
      if (const std::error_code code = state.read(at, section))
        return failure(code, "its sections");
      const std::uint64_t size = littleEndian32(std::span(section).last<4>());
      const std::uint64_t data = at + section.size();
      if (!state.holds(data, size)) return damaged(what(), "a section runs past its end");
      if (nameOf(std::span(section).first<SectionNameLength>()) == RamSection)
        return locateInMain(state.part(data, size), ram);
      // Sections follow each other without padding: one at 100 with 50 bytes of data has them at
      // 136, and the next header is at 186.
      at = data + size;
    }
  }

 private:
  // The name ends at its first zero byte, or takes all 32 bytes when there is none. The view
  // points into field, so it must not outlive the caller's array.
  static std::string_view nameOf(std::span<const std::uint8_t, SectionNameLength> field) {
    const auto end = std::find(field.begin(), field.end(), 0);
    return {reinterpret_cast<const char*>(field.data()),
            static_cast<std::size_t>(end - field.begin())};
  }

  // Damaged is the code of a read past the reader's end, so the message says where that was;
  // another code keeps the system's own reason.
  Refusal failure(std::error_code code, const std::string& where) const {
    return code == FormatErrc::Damaged ? damaged(what(), "it ends inside " + where)
                                       : readFailed(code);
  }

  // main must cover MAIN's data alone, since its length is what ends the walk. An empty MAIN goes
  // straight to the refusal at the end.
  MaybeRefusal locateInMain(const StateReader& main, RamPlacement& ram) const {
    std::uint64_t at = 0;
    while (at < main.length()) {
      // The longest name and its size after it.
      std::array<std::uint8_t, 1 + 255 + 4> variable{};
      // The length byte is read by itself first, because the header's length depends on it. Asking
      // at once for the longest header, 260 bytes, would fail on a short variable near the end of
      // MAIN.
      std::uint8_t nameLength = 0;
      if (const std::error_code code = main.read(at, std::span(&nameLength, 1)))
        return failure(code, "its section MAIN");
      const std::size_t headerLength = 1U + nameLength + 4U;
      // This reads from at again, so the length byte is at index 0 and the name starts at 1. For
      // work_ram, 8 letters, the header is 13 bytes long, with the size at index 9 and the data at
      // at + 13.
      if (const std::error_code code = main.read(at, std::span(variable).first(headerLength)))
        return failure(code, "its section MAIN");
      const std::string_view name(reinterpret_cast<const char*>(variable.data() + 1), nameLength);
      const std::uint64_t size =
          littleEndian32(std::span(variable).subspan(1U + nameLength).first<4>());
      const std::uint64_t data = at + headerLength;
      if (!main.holds(data, size)) return damaged(what(), "a variable of MAIN runs past its end");
      if (name == RamVariable) {
        if (size != WorkRamLength)
          return damaged(what(),
                         "its work_ram is " + std::to_string(size) + " bytes long, not 65,536");
        ram = {main.base() + data, RamByteOrder::BigEndian};
        return std::nullopt;
      }
      at = data + size;
    }
    return Refusal{FormatErrc::RefusedFormat,
                   "it is " + std::string(what()) +
                       " whose section MAIN holds no work_ram; the editor finds nothing to edit "
                       "in it"};
  }
};

}  // namespace

// Gives the same object on each call. The gzip container's holds() compares addresses with it, so
// a second instance would not be accepted as its content.
const InPlaceFormat& mednafenFormat() {
  static const Mednafen format;
  return format;
}

}  // namespace varnok
