#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "character_record.h"
#include "party_block.h"

namespace varnok {

// The party block as it was last read from (or written to) a file, so that a save goes only into
// that file and only while the file still holds those bytes.
struct BlockOnDisk {
  std::filesystem::path path;
  PartyBlockBytes bytes{};
  // What the editor's own writes may have left in the block after a save that failed (a failed
  // flush or close, or a torn write whose bytes could not be put back). A byte on disk that
  // equals either this or the byte last read is no sign of another program's change.
  std::optional<PartyBlockBytes> unconfirmedWrite;
};

// The program's one state, created zeroed at start and handed to the window.
struct EditorState {
  PartyBlock Party;
  std::uint8_t Loaded = 0;   // set by the first load that reads a whole block, never cleared
  std::uint8_t Current = 0;  // the character on the page, 1 to 30; 0 until one is shown
  std::optional<BlockOnDisk> LastRead;  // empty until a load succeeds, and after one fails
};

}  // namespace varnok
