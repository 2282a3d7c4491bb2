#include <algorithm>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "savestate/name_codec.h"
#include "savestate/party_block.h"
#include "temp_state_file.h"

namespace varnok {
namespace {

using testing::randomBytes;

PartyBlockBytes randomBlock(std::uint32_t seed) {
  const auto bytes = randomBytes(PartyBlockSize, seed);
  PartyBlockBytes block{};
  std::ranges::copy(bytes, block.begin());
  return block;
}

TEST(PartyBlockCodec, RandomBlockRoundTripsByteForByte) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const PartyBlockBytes block = randomBlock(seed);
    EXPECT_EQ(encodePartyBlock(decodePartyBlock(block)), block) << "seed " << seed;
  }
}

TEST(PartyBlockCodec, NameBytesBecomeEightCharactersNulIncluded) {
  PartyBlockBytes block{};
  const std::array<std::uint8_t, 8> ann{0x41, 0x6E, 0x6E, 0x00, 0x78, 0xE9, 0xFF, 0x00};
  std::ranges::copy(ann, block.begin() + RecordSize);  // character 2
  const PartyBlock party = decodePartyBlock(block);
  EXPECT_EQ(party[2].Name, std::u16string(u"Ann\0x\u00E9\u00FF\0", 8));
  EXPECT_EQ(party[1].Name, std::u16string(8, u'\0'));
}

// Without an ANSI code page the names are Latin-1.
TEST(NameCodec, ANameHoldsWhatTheCodePageWritesAsOneByteAndNoControlCharacter) {
  const std::pair<char16_t, bool> cases[] = {
      {u'A', true},       {u' ', true},       {u'?', true},       {u'~', true},
      {u'\u00E9', true},  {u'\u00FF', true},  {u'\u00A0', true},  {u'\0', false},
      {u'\n', false},     {u'\t', false},     {u'\x7F', false},   {u'\u0085', false},
      {u'\u03A9', false}, {u'\u200F', false}, {u'\uFEFF', false}, {char16_t(0xD83D), false}};
  for (const auto& [c, held] : cases) EXPECT_EQ(nameCanHold(c), held) << int(c);
}

TEST(NameCodec, CharacterOutsideTheCodePageIsWrittenAsQuestionMark) {
  EXPECT_EQ(encodeName(u"A\u0416\u00E9BCDEF"),
            (std::array<std::uint8_t, 8>{'A', '?', 0xE9, 'B', 'C', 'D', 'E', 'F'}));
}

// Each member, given a value that stands out, must land at its own file offset and nowhere else.
struct MemberCase {
  const char* member;
  std::size_t character;
  std::size_t fileOffset;
  std::function<void(CharacterRecord&)> set;
};

class MemberOffset : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberOffset, LandsAtItsFileOffsetOnly) {
  const MemberCase& c = GetParam();
  const PartyBlockBytes original = randomBlock(7);
  PartyBlock party = decodePartyBlock(original);
  c.set(party[c.character]);
  const PartyBlockBytes written = encodePartyBlock(party);
  for (std::size_t i = 0; i < PartyBlockSize; ++i) {
    if (PartyBlockOffset + i == c.fileOffset)
      EXPECT_EQ(written[i], 0xA5 ^ original[i]) << c.member;
    else
      ASSERT_EQ(written[i], original[i]) << c.member << " also changed file offset "
                                         << PartyBlockOffset + i;
  }
}

template <auto Member>
std::function<void(CharacterRecord&)> flip() {
  return [](CharacterRecord& r) { r.*Member ^= 0xA5; };
}
std::function<void(CharacterRecord&)> flipItem(std::size_t i) {
  return [i](CharacterRecord& r) { r.Item[i] ^= 0xA5; };
}
std::function<void(CharacterRecord&)> flipMagic(std::size_t i) {
  return [i](CharacterRecord& r) { r.Magic[i] ^= 0xA5; };
}

INSTANTIATE_TEST_SUITE_P(
    EveryEditedMember, MemberOffset,
    ::testing::Values(
        MemberCase{"Class", 1, 68'738, flip<&CharacterRecord::Class>()},
        MemberCase{"Level of character 3", 3, 68'851, flip<&CharacterRecord::Level>()},
        MemberCase{"HPL", 1, 68'741, flip<&CharacterRecord::HPL>()},
        MemberCase{"HPR", 1, 68'743, flip<&CharacterRecord::HPR>()},
        MemberCase{"MPL", 1, 68'744, flip<&CharacterRecord::MPL>()},
        MemberCase{"MPR", 1, 68'745, flip<&CharacterRecord::MPR>()},
        MemberCase{"ATTL", 1, 68'746, flip<&CharacterRecord::ATTL>()},
        MemberCase{"ATTR", 1, 68'747, flip<&CharacterRecord::ATTR>()},
        MemberCase{"DEFL", 1, 68'748, flip<&CharacterRecord::DEFL>()},
        MemberCase{"DEFR", 1, 68'749, flip<&CharacterRecord::DEFR>()},
        MemberCase{"AGIL", 1, 68'750, flip<&CharacterRecord::AGIL>()},
        MemberCase{"AGIR", 1, 68'751, flip<&CharacterRecord::AGIR>()},
        MemberCase{"MOVL", 1, 68'752, flip<&CharacterRecord::MOVL>()},
        MemberCase{"MOVR", 1, 68'753, flip<&CharacterRecord::MOVR>()},
        MemberCase{"Item(0)", 1, 68'761, flipItem(0)}, MemberCase{"Item(1)", 1, 68'763, flipItem(1)},
        MemberCase{"Item(2)", 1, 68'765, flipItem(2)}, MemberCase{"Item(3)", 1, 68'767, flipItem(3)},
        MemberCase{"Magic(0)", 1, 68'768, flipMagic(0)},
        MemberCase{"Magic(3) of character 2", 2, 68'827, flipMagic(3)},
        MemberCase{"Ailments of character 30", 30, 70'396, flip<&CharacterRecord::Ailments>()}),
    [](const auto& test) {
      std::string name = test.param.member;
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

TEST(PartyBlockCodec, OpaqueMembersAreCarriedThrough) {
  PartyBlockBytes block = randomBlock(3);
  const std::array<std::uint8_t, 4> marker{0x01, 0x02, 0x03, 0x04};
  std::ranges::copy(marker, block.begin() + 26);
  const PartyBlock party = decodePartyBlock(block);
  EXPECT_EQ(party[1].Opaque26, marker);
  const PartyBlockBytes written = encodePartyBlock(party);
  EXPECT_TRUE(std::equal(marker.begin(), marker.end(), written.begin() + 26));
}

TEST(PartyBlock, NumbersOutsideOneToThirtyAreRefused) {
  PartyBlock party;
  EXPECT_THROW(party[0], std::out_of_range);
  EXPECT_THROW(party[31], std::out_of_range);
  EXPECT_NO_THROW(party[1]);
  EXPECT_NO_THROW(party[30]);
}

}  // namespace
}  // namespace varnok
