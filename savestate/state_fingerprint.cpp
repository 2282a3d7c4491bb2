#include "state_fingerprint.h"

#include <algorithm>
#include <array>
#include <memory>

namespace varnok {

StateFingerprint fingerprintOf(std::uint64_t length, std::span<const std::uint8_t> bytes) {
  StateFingerprint seen;
  seen.length = length;
  const std::size_t known = bytes.size();
  const std::span<const std::uint8_t> head = bytes.first(std::min(known, FingerprintHeadLength));
  seen.head.assign(head.begin(), head.end());
  if (known > PartyBlockOffset) {
    const std::span<const std::uint8_t> regions =
        bytes.subspan(PartyBlockOffset, std::min<std::size_t>(known, MoneyEnd) - PartyBlockOffset);
    seen.regions.assign(regions.begin(), regions.end());
  }
  return seen;
}

std::optional<StateFingerprint> readFingerprint(const std::filesystem::path& path,
                                                FileSystem& files) {
  std::unique_ptr<OpenFile> file;
  if (files.open(path, OpenMode::Read, file)) return std::nullopt;
  StateFingerprint seen;
  if (file->size(seen.length)) return std::nullopt;
  seen.head.resize(FingerprintHeadLength);
  seen.regions.resize(FingerprintRegionsLength);
  std::size_t gotHead = 0;
  std::size_t gotRegions = 0;
  if (file->readAt(0, seen.head, gotHead) ||
      file->readAt(PartyBlockOffset, seen.regions, gotRegions))
    return std::nullopt;
  seen.head.resize(gotHead);
  seen.regions.resize(gotRegions);
  // The length as the last read finds it, not as the file was when opened: a file the emulator
  // is lengthening or cutting shows it here, one byte either side of the end.
  if (seen.length > 0) {
    std::array<std::uint8_t, 2> end{};
    std::size_t gotEnd = 0;
    if (file->readAt(seen.length - 1, end, gotEnd)) return std::nullopt;
    seen.length = seen.length - 1 + gotEnd;
  }
  file->close();
  return seen;
}

}  // namespace varnok
