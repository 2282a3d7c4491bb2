/*
 * Finds where a state holds its party and money, or decodes a compressed state to get at them.
 * findParty answers with a place, a container or a refusal: a place goes on to spanBytesHeld,
 * which bounds the read, and a container to openContainer. Refusals come back as a code and a
 * reason rather than as exceptions.
 */
#include "state_layout.h"

#include <algorithm>
#include <array>

#include "formats/state_formats.h"

namespace varnok {

PartySearch findParty(std::span<const std::uint8_t> firstBytes, std::uint64_t length,
                      OpenFile& file) {
  Recognised found;
  const auto refused = [](Refusal refusal) {
    return PartySearch{std::nullopt, nullptr, refusal.code, std::move(refusal.reason)};
  };
  const auto first = firstBytes.first(std::min(firstBytes.size(), FirstBytesNeeded));
  MaybeRefusal refusal = recognise(first, found);
  // Genital marks its states at their end: read only for a file whose start names nothing.
  if (refusal && refusal->code == FormatErrc::UnknownFormat && length >= LastBytesNeeded) {
    std::array<std::uint8_t, LastBytesNeeded> last{};
    std::size_t got = 0;
    // A failed or short read of the end is dropped, and the refusal drawn from the first bytes
    // stands.
    if (!file.readAt(length - LastBytesNeeded, last, got) && got == last.size())
      refusal = recognise(first, found, last);
  }
  if (refusal) {
    // Most files picked by mistake are nothing the editor knows: the layout it opens most is named.
    if (refusal->code == FormatErrc::UnknownFormat)
      refusal->reason = "it does not begin with the bytes of a Genecyst save state (GST)";
    return refused(std::move(*refusal));
  }
  if (found.inPlace == nullptr) return {std::nullopt, found.container, {}, {}};
  // The headers the walk needs come from the first read where they lie in it.
  const ReadAt read = [&](std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& got) {
    // Only a range wholly inside firstBytes is copied: with 64 of them, 16 bytes at offset 48 come
    // from memory, but 16 at offset 56 are read from the file.
    if (offset + buffer.size() <= firstBytes.size()) {
      std::copy_n(firstBytes.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(),
                  buffer.begin());
      got = buffer.size();
      return std::error_code{};
    }
    return file.readAt(offset, buffer, got);
  };
  RamPlacement ram;
  if (MaybeRefusal notFound = found.inPlace->locateRam(StateReader(read, length), ram))
    return refused(std::move(*notFound));
  return {PartyPlace{stateRange(ram, PartyToMoneyRegion).offset, ram.order}, nullptr, {}, {}};
}

std::size_t spanBytesHeld(const PartyPlace& place, std::uint64_t length) {
  if (length >= place.spanOffset + PartySpanLength) return PartySpanLength;
  // Checked before the subtraction below, which is unsigned and would wrap for a file ending
  // before the span.
  if (length <= place.spanOffset) return 0;
  // A file ending 3000 bytes past spanOffset misses the money, so it gives the block's 0x690
  // bytes; one ending 100 past it gives 100.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(length - place.spanOffset, PartyBlockSize));
}

OpenedContainer openContainer(const ContainerFormat& container, std::uint64_t length,
                              OpenFile& file, std::vector<std::uint8_t> alreadyRead) {
  OpenedContainer opened;
  // The length is judged before it sizes a buffer.
  if (MaybeRefusal refusal = refuseContainerLength(container, length)) {
    opened.code = refusal->code;
    opened.reason = std::move(refusal->reason);
    return opened;
  }
  // Read whole, and one byte more: a container changing meanwhile decodes to nothing true.
  opened.fileBytes = std::move(alreadyRead);
  if (opened.fileBytes.size() != length) {
    // For a length of 1000 the buffer takes 1001: a file that grew fills the extra byte, one that
    // shrank leaves got below 1000, and either fails the size check below.
    opened.fileBytes.resize(static_cast<std::size_t>(length) + 1);
    std::size_t got = 0;
    // A failed read sets code alone; reason stays empty.
    if (const std::error_code code = file.readAt(0, opened.fileBytes, got)) {
      opened.code = code;
      return opened;
    }
    opened.fileBytes.resize(got);
  }
  if (opened.fileBytes.size() != length) {
    opened.changedWhileRead = true;
    opened.code = FormatErrc::Damaged;
    opened.reason = "the file changed while it was read";
    return opened;
  }
  if (MaybeRefusal refusal = decodeState(container, opened.fileBytes, opened.decoded)) {
    opened.code = refusal->code;
    opened.reason = std::move(refusal->reason);
    return opened;
  }
  const std::vector<std::uint8_t> span =
      readRam(opened.decoded.content, opened.decoded.ram, PartyToMoneyRegion);
  // The array is fixed, so readRam must give no more than PartySpanLength bytes, the region's own
  // length.
  std::copy(span.begin(), span.end(), opened.span.begin());
  return opened;
}

}  // namespace varnok
