#include "state_fingerprint.h"

#include <algorithm>
#include <array>
#include <memory>

#include "state_layout.h"

namespace varnok {

StateFingerprint fingerprintOf(std::uint64_t length, std::span<const std::uint8_t> firstBytes,
                               std::span<const std::uint8_t> span) {
  StateFingerprint seen;
  seen.length = length;
  const std::span<const std::uint8_t> head =
      firstBytes.first(std::min(firstBytes.size(), FingerprintHeadLength));
  seen.head.assign(head.begin(), head.end());
  seen.regions.assign(span.begin(), span.end());
  return seen;
}

std::optional<StateFingerprint> readFingerprint(const std::filesystem::path& path,
                                                FileSystem& files) {
  std::unique_ptr<OpenFile> file;
  if (files.open(path, OpenMode::Read, file)) return std::nullopt;
  std::optional<StateFingerprint> seen = readFingerprint(*file);
  file->close();
  return seen;
}

std::optional<StateFingerprint> readFingerprint(OpenFile& file) {
  std::uint64_t length = 0;
  if (file.size(length)) return std::nullopt;
  std::array<std::uint8_t, FingerprintHeadLength> first{};
  std::size_t gotFirst = 0;
  if (file.readAt(0, first, gotFirst)) return std::nullopt;
  const std::span<const std::uint8_t> head = std::span(first).first(gotFirst);
  std::array<std::uint8_t, PartySpanLength> span{};
  std::size_t gotSpan = 0;
  // A file of no layout the editor knows has only its length and first bytes to compare.
  const PartySearch search = findParty(head, length, file);
  if (search.container != nullptr) {
    // Compressed states are small, and bounded: what matters is in the decoded content.
    const OpenedContainer container = openContainer(*search.container, length, file);
    if (container.code) return fingerprintOf(length, container.fileBytes, {});
    return fingerprintOf(length, container.fileBytes, container.span);
  }
  if (search.place) {
    const std::size_t held = spanBytesHeld(*search.place, length);
    if (file.readAt(search.place->spanOffset, std::span(span).first(held), gotSpan))
      return std::nullopt;
    toRamOrder(search.place->order, std::span(span).first(gotSpan & ~std::size_t{1}));
  }
  // The length as the last read finds it, not as the file was when opened: a file the emulator
  // is lengthening or cutting shows it here, one byte either side of the end.
  if (length > 0) {
    std::array<std::uint8_t, 2> end{};
    std::size_t gotEnd = 0;
    if (file.readAt(length - 1, end, gotEnd)) return std::nullopt;
    length = length - 1 + gotEnd;
  }
  return fingerprintOf(length, head, std::span(span).first(gotSpan));
}

}  // namespace varnok
