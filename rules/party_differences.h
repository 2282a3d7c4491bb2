#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "savestate/party_block.h"

namespace varnok {

// What differs in one character between a backup and the page, each change as the page shows the
// value: "Level 18 → 25", "Item #1 63-Buster Sword → 12-Dagger". UTF-8 text.
struct CharacterDifference {
  std::size_t character = 0;         // 1 to 30
  std::string name;                  // the name on the page, as its box shows it
  std::vector<std::string> changes;  // in the order the page's controls come
};

struct PartyDifferences {
  std::vector<CharacterDifference> characters;  // only those that differ, in order
  std::optional<std::string> money;             // "Money 1,200 → 999,999"
  bool none() const { return characters.empty() && !money; }
};

// From the backup's party and money to the page's party and the money the state holds now. Money
// that one side lacks (a file that ends before it) is not compared.
PartyDifferences partyDifferences(const PartyBlock& backup,
                                  std::optional<std::uint32_t> backupMoney, const PartyBlock& page,
                                  std::optional<std::uint32_t> pageMoney);

// "P.3 Corvin: Level 18 → 25; Item #1 63-Buster Sword → 12-Dagger".
std::string describe(const CharacterDifference& difference);
// One line per character, then the money; "no difference" when there is none.
std::vector<std::string> describe(const PartyDifferences& differences);

}  // namespace varnok
