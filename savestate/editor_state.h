#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "character_record.h"
#include "party_block.h"

namespace varnok {

using MoneyBytes = std::array<std::uint8_t, MaxMoneyBytes.size()>;

// Money bytes that a save of this editor wrote, or began to write, and that no flush has yet
// confirmed. While they are unconfirmed they are checked like the party: the emulator rewrites
// the money whenever it saves, so confirmed money is never compared again.
struct UnconfirmedMoney {
  MoneyBytes inFile{};  // what the editor's own writes are known to have left there
  MoneyBytes before{};  // what the file held before the editor first wrote them
  friend bool operator==(const UnconfirmedMoney&, const UnconfirmedMoney&) = default;
};

// The file the party was last read from, and what the editor knows the file holds, so that a
// save goes only into that file and only while the file still holds what the editor left there.
struct BlockOnDisk {
  std::filesystem::path path;
  // The block as last read, or as last written by a save that was confirmed.
  PartyBlockBytes bytes{};
  // Exactly what the block on disk holds as far as the editor knows: the bytes last read, with
  // every byte that a later write of this editor is known to have landed. A byte on disk that
  // differs from this is another program's change.
  PartyBlockBytes inFile{};
  // inFile is neither a block the file held whole nor one this editor wrote whole: a write tore
  // and putting the old bytes back failed.
  bool partlyWritten = false;
  std::optional<UnconfirmedMoney> money;

  static BlockOnDisk asRead(std::filesystem::path path, const PartyBlockBytes& block) {
    return {std::move(path), block, block, false, std::nullopt};
  }
  friend bool operator==(const BlockOnDisk&, const BlockOnDisk&) = default;
};

// The program's one state, created zeroed at start and handed to the window.
struct EditorState {
  PartyBlock Party;
  std::uint8_t Loaded = 0;   // set by the first load that reads a whole block, never cleared
  std::uint8_t Current = 0;  // the character on the page, 1 to 30; 0 until one is shown
  // Empty until a load succeeds. A load that fails leaves it, and the party, as they were, so
  // unsaved edits can still be saved where they came from.
  std::optional<BlockOnDisk> LastRead;
};

}  // namespace varnok
