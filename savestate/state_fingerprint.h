#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "character_record.h"
#include "file_system.h"

namespace varnok {

// What the editor cares about in a state file, enough to tell whether another program changed it:
// its length, its first bytes (they decide the layout) and the bytes from the party block's start
// through the money, as far as the file reaches. Small and bounded whatever stands at the path, so
// following a file costs the same for a 140 KB state as for a 64 MiB one.
struct StateFingerprint {
  std::uint64_t length = 0;
  std::vector<std::uint8_t> head;     // the first FingerprintHeadLength bytes, or fewer
  std::vector<std::uint8_t> regions;  // the party block through the money, in the 68000's order
  friend bool operator==(const StateFingerprint&, const StateFingerprint&) = default;
};

inline constexpr std::size_t FingerprintHeadLength = 64;

// The fingerprint of a file of length bytes, from its first bytes (at least
// FingerprintHeadLength of them where the file has them) and the span from the party block through
// the money in the 68000's order, as much of it as the file holds.
StateFingerprint fingerprintOf(std::uint64_t length, std::span<const std::uint8_t> firstBytes,
                               std::span<const std::uint8_t> span);

// Reads the fingerprint of the file at path through the file layer: a regular file only, never
// blocking on a pipe or device, three reads of at most 3.6 KB together, the last at the end so
// that a file growing or shrinking meanwhile shows another length. Nothing when the path names no
// regular file that can be read.
std::optional<StateFingerprint> readFingerprint(const std::filesystem::path& path,
                                                FileSystem& files = systemFileSystem());
// The same, of a file open for reading, which stays open.
std::optional<StateFingerprint> readFingerprint(OpenFile& file);

}  // namespace varnok
