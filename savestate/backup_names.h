#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "local_time.h"

namespace varnok {

// How a backup's file name tells which state it copies, when it was made, and whether it is the
// first copy ever made of that state:
//   "<state's name> <local time> <hash of the state's path>[-<clash>][ first].bak"
// for example "slot.gs0 2026-12-24 19-30-05 +0100 1d1d46 first.bak". A copy is written under
// "<same up to the hash>.<8 hex digits>.partial" and renamed once it is checked.
struct BackupName {
  std::string state;  // the state's part: its file name, made safe for Windows and short enough
  std::string hash;   // tells apart states of one name in different folders

  // The names of the backups of the state the kernel opens at resolvedPath.
  static BackupName of(const std::filesystem::path& resolvedPath);

  std::string stem(const LocalTime& made) const;
  static std::string fileName(const std::string& stem, int clash, bool firstCopy);
  static std::string partialName(const std::string& stem, const std::string& randomHex);
  // Whether fileName is a .partial copy of this state, left by a backup that failed.
  bool isPartial(const std::string& fileName) const;
};

// Where a backup stands among those of its state: the moment in its name, in UTC so that a change
// of zone or of summer time keeps the order, then the clash number.
struct BackupOrder {
  std::int64_t utcSeconds = 0;
  int clash = 1;
  // clang-tidy 14 takes the defaulted comparison's 0 for a null pointer.
  auto operator<=>(const BackupOrder&) const = default;  // NOLINT(modernize-use-nullptr)
};

struct ParsedBackupName {
  BackupOrder order;
  bool firstCopy = false;
};

// What the name of a backup of this state says; nothing for any other file.
std::optional<ParsedBackupName> parseBackupName(const std::string& fileName,
                                                const BackupName& name);

// The longest a state's part of a backup name may be, in bytes: with the time, the hash, a clash
// number, the first copy's mark and the .partial ending, every name stays within the 255 bytes
// that file systems allow.
inline constexpr std::size_t MaxStatePartOfName = 200;

}  // namespace varnok
