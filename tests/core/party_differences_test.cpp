#include "rules/party_differences.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace varnok::testing {
namespace {

using Lines = std::vector<std::string>;

PartyBlock partyWithCorvin() {
  PartyBlock party;
  party[3].Name = std::u16string(u"Corvin\0\0", 8);
  party[3].Level = 18;
  party[3].Item = {63, 0, 0, 0};
  return party;
}

TEST(PartyDifferences, NoDifferenceWhenBothAreAlike) {
  const PartyBlock party = partyWithCorvin();
  EXPECT_TRUE(partyDifferences(party, 500, party, 500).none());
  EXPECT_EQ(describe(partyDifferences(party, 500, party, 500)), Lines{"no difference"});
  // Money one side lacks is not compared.
  EXPECT_EQ(describe(partyDifferences(party, 500, party, std::nullopt)), Lines{"no difference"});
}

TEST(PartyDifferences, ShowsEachChangeAsThePageShowsTheValue) {
  const PartyBlock backup = partyWithCorvin();
  PartyBlock page = backup;
  page[3].Level = 25;
  page[3].Item[0] = 104;
  EXPECT_EQ(describe(partyDifferences(backup, std::nullopt, page, std::nullopt)),
            Lines{"P.3 Corvin: Level 18 \u2192 25; Item #1 63-Buster Sword \u2192 104-Dagger"});
}

// Every kind of control on the page, each in the page's order, and the money after the party.
TEST(PartyDifferences, EveryKindOfControlAndTheMoney) {
  PartyBlock backup = partyWithCorvin();
  backup[30].Name = std::u16string(u"Ann\0\0\0\0\0", 8);
  backup[30].Ailments = 4;
  PartyBlock page = backup;
  page[30].Name = std::u16string(u"Anna\0\0\0\0", 8);
  page[30].Class = 3;
  page[30].HPL = 7;
  page[30].MOVR = 255;
  page[30].Ailments = 0;
  page[30].Magic[3] = 66;
  page[1].Class = 40;       // no entry in the list
  page[1].Opaque45[2] = 9;  // a byte the page does not show
  const PartyDifferences differences = partyDifferences(backup, 1'200, page, 999'999);
  EXPECT_EQ(describe(differences),
            (Lines{"P.1: Class 0-SDMAN \u2192 code 40 (not in the list); bytes the page does not "
                   "show",
                   "P.30 Anna: Name \u201CAnn\u201D \u2192 \u201CAnna\u201D; Class 0-SDMAN \u2192 "
                   "3-MAGE; HP (left) 0 \u2192 7; MOV (right) 0 \u2192 255; Ailments some (4) "
                   "\u2192 none; Magic #4 0-Heal \u2192 66-Detox(2) ",
                   "Money 1,200 \u2192 999,999"}));
  ASSERT_EQ(differences.characters.size(), 2u);
  EXPECT_EQ(differences.characters[1].character, 30u);
}

// A name is shown up to its first NUL; what lies past it is a byte the page does not show.
TEST(PartyDifferences, BytesOfANamePastItsEndAreNotAChangeOfName) {
  PartyBlock backup;
  backup[2].Name = std::u16string(u"Bo\0x\0\0\0\0", 8);
  PartyBlock page;
  page[2].Name = std::u16string(u"Bo\0y\0\0\0\0", 8);
  EXPECT_EQ(describe(partyDifferences(backup, std::nullopt, page, std::nullopt)),
            Lines{"P.2 Bo: bytes the page does not show"});
}

}  // namespace
}  // namespace varnok::testing
