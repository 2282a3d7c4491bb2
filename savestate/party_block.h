#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "character_record.h"

namespace varnok {

// The 30 records of the party, numbered 1 to 30 as the game and the tabs number them. There is
// no record 0: a number outside 1 to 30 is a programming error and throws std::out_of_range
// rather than touch memory outside the block.
class PartyBlock {
 public:
  CharacterRecord& operator[](std::size_t character);
  const CharacterRecord& operator[](std::size_t character) const;

  auto begin() { return m_records.begin(); }
  auto end() { return m_records.end(); }
  auto begin() const { return m_records.begin(); }
  auto end() const { return m_records.end(); }

  friend bool operator==(const PartyBlock&, const PartyBlock&) = default;

  PartyBlock() = default;

 private:
  friend PartyBlock decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize> bytes);
  explicit PartyBlock(std::array<CharacterRecord, CharacterCount> records)
      : m_records(std::move(records)) {}

  std::array<CharacterRecord, CharacterCount> m_records{};
};

PartyBlock decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize> bytes);
PartyBlockBytes encodePartyBlock(const PartyBlock& party);

}  // namespace varnok
