#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "savestate/party_block.h"

// Every block of bytes decodes, and encodes back to itself: no member is lost or moved.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnok::PartyBlockBytes block{};
  std::copy_n(data, std::min(size, block.size()), block.begin());
  if (varnok::encodePartyBlock(varnok::decodePartyBlock(block)) != block) __builtin_trap();
  return 0;
}
