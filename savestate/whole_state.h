#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "file_system.h"
#include "party_block.h"

namespace varnok {

// A state read whole, as a backup is put back or compared with the page: every byte of it, and
// what the page would show of it.
struct WholeState {
  std::vector<std::uint8_t> bytes;
  PartyBlock party;
  // The money as the game counts it, most significant byte first; nothing when the file ends
  // before the money bytes.
  std::optional<std::uint32_t> money;
};

// The money of a state from its bytes starting at offset from (0: its first bytes), when they
// reach the money.
std::optional<std::uint32_t> moneyOf(std::span<const std::uint8_t> bytes, std::size_t from = 0);

// Reads the regular file at path whole, through the file layer, with the checks a load makes of
// its layout: the Genecyst signature, and a file long enough to hold the party. Files longer than
// MaxBackupBytes are refused unread. Throws StateFileError (FileAction::Load).
WholeState readWholeState(const std::filesystem::path& path,
                          FileSystem& files = systemFileSystem());

}  // namespace varnok
