/*
 * Pins down how the party block of a save state turns into character records and back, byte for
 * byte. Random blocks go through decode and encode to show that nothing is lost, and single
 * changed members must come out at fixed offsets in the file. Names get tests of their own, since
 * their bytes pass through a code page that depends on the system: a table of pages gives the
 * expected text for the same bytes. On Windows the table has more rows than elsewhere.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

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

// Random bytes also fill the names and the members the editor does not interpret, so a byte value
// that decoding merged with another or dropped would show up here.
TEST(PartyBlockCodec, RandomBlockRoundTripsByteForByte) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const PartyBlockBytes block = randomBlock(seed);
    EXPECT_EQ(encodePartyBlock(decodePartyBlock(block)), block) << "seed " << seed;
  }
}

// How the name bytes 41 6E 6E 00 78 E9 FF 00 and 80 C0 read through each code page, and a
// character each page cannot hold.
struct CodePageCase {
  const char* page;
  unsigned codePage;
  std::u16string ann;
  std::u16string high;
  char16_t outside;
};

void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.page; }

const std::vector<CodePageCase>& codePageCases() {
  // The Latin-1 row must stay first, because caseInForce falls back on the front of the table. The
  // names are built with an explicit length of 8, as a plain literal would end at its first NUL
  // and give just "Ann". Being static, the table outlives the references handed out to its rows.
  static const std::vector<CodePageCase> cases{
      {"Latin1", Latin1CodePage, std::u16string(u"Ann\0x\u00E9\u00FF\0", 8), u"\u0080\u00C0",
       u'\u0416'},
#ifdef _WIN32
      {"WesternEurope1252", 1252, std::u16string(u"Ann\0x\u00E9\u00FF\0", 8), u"\u20AC\u00C0",
       u'\u0416'},
      {"Cyrillic1251", 1251, std::u16string(u"Ann\0x\u0439\u044F\0", 8), u"\u0402\u0410",
       u'\u00E9'},
      {"Cyrillic866", 866, std::u16string(u"Ann\0x\u0449\u00A0\0", 8), u"\u0410\u2514", u'\u00E9'},
      // A double-byte page could not keep eight bytes as eight characters: Latin-1 instead.
      {"JapaneseDoubleByte932", 932, std::u16string(u"Ann\0x\u00E9\u00FF\0", 8), u"\u0080\u00C0",
       u'\u0416'},
#endif
  };
  return cases;
}

// The NUL in the middle with bytes after it shows whether decoding stops at the first NUL; all
// eight bytes must come through.
constexpr std::array<std::uint8_t, 8> AnnBytes{0x41, 0x6E, 0x6E, 0x00, 0x78, 0xE9, 0xFF, 0x00};

// The row for the code page names go through here, or Latin-1's when the table has none.
const CodePageCase& caseInForce() {
  for (const CodePageCase& c : codePageCases())
    if (c.codePage == nameCodePage()) return c;
  return codePageCases().front();
}

// Characters count from 1, so the record at RecordSize is character 2. The untouched name of
// character 1 must be eight NULs, not an empty string.
TEST(PartyBlockCodec, NameBytesBecomeEightCharactersNulIncluded) {
  PartyBlockBytes block{};
  std::ranges::copy(AnnBytes, block.begin() + RecordSize);  // character 2
  const PartyBlock party = decodePartyBlock(block);
  EXPECT_EQ(party[2].Name, caseInForce().ann) << "code page " << nameCodePage();
  EXPECT_EQ(party[1].Name, std::u16string(8, u'\0'));
}

class NameCodec : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(NameCodec, EachByteIsOneCharacterBothWays) {
  const CodePageCase& c = GetParam();
  const std::array<std::uint8_t, 8> high{'A', 0x80, 0xC0, 'B', 0, 0, 0, 0};
  EXPECT_EQ(decodeName(AnnBytes, c.codePage), c.ann);
  EXPECT_EQ(encodeName(c.ann, c.codePage), AnnBytes);
  std::u16string highText(u"A");
  // The NULs are appended by count, since a literal of NULs would be taken as empty. For page 1251
  // the text is A, U+0402, U+0410, B and four NULs.
  highText.append(c.high).append(u"B").append(4, u'\0');
  EXPECT_EQ(decodeName(high, c.codePage), highText);
  EXPECT_EQ(encodeName(highText, c.codePage), high);
}

// A, the character the page cannot hold, the page's two high characters, CDEF.
std::u16string nameWithOneCharacterOutside(const CodePageCase& c) {
  std::u16string name(u"A");
  name.append(1, c.outside).append(c.high).append(u"CDEF");
  return name;
}

// The substitute must be a question mark and not a look-alike: on the Cyrillic rows é may not turn
// into a plain e. The characters after it keep their places, so the name still fills eight bytes.
TEST_P(NameCodec, CharacterOutsideTheCodePageIsWrittenAsQuestionMark) {
  const CodePageCase& c = GetParam();
  EXPECT_EQ(encodeName(nameWithOneCharacterOutside(c), c.codePage),
            (std::array<std::uint8_t, 8>{'A', '?', 0x80, 0xC0, 'C', 'D', 'E', 'F'}));
}

INSTANTIATE_TEST_SUITE_P(CodePages, NameCodec, ::testing::ValuesIn(codePageCases()),
                         [](const auto& test) { return std::string(test.param.page); });

TEST(NameCodecInForce, NamesGoThroughTheSingleByteAnsiCodePageOrLatin1) {
#ifdef _WIN32
  CPINFO info{};
  // A page whose characters may take two bytes, such as 932, has a MaxCharSize of 2 and so calls
  // for Latin-1, as does a failed GetCPInfo.
  const bool singleByte = GetCPInfo(GetACP(), &info) && info.MaxCharSize == 1;
  EXPECT_EQ(nameCodePage(), singleByte ? GetACP() : Latin1CodePage) << "ANSI page " << GetACP();
#else
  EXPECT_EQ(nameCodePage(), Latin1CodePage);
#endif
  const std::u16string name = nameWithOneCharacterOutside(caseInForce());
  EXPECT_EQ(encodeName(name), encodeName(name, nameCodePage()));
  EXPECT_EQ(decodeName(AnnBytes), decodeName(AnnBytes, nameCodePage()));
}

TEST(NameCanHold, WhatTheCodePageWritesAsOneByteAndNoControlOrFormatCharacter) {
  // Having a byte in the page is not enough: U+0085 and U+00AD are Latin-1 bytes but a control and
  // a format character, so they are refused, while the no-break space U+00A0 is held. U+03A9 has
  // no byte there, and 0xD83D is half of a surrogate pair.
  const std::pair<char16_t, bool> cases[] = {
      {u'A', true},       {u' ', true},       {u'?', true},       {u'~', true},
      {u'\u00E9', true},  {u'\u00FF', true},  {u'\u00A0', true},  {u'\0', false},
      {u'\n', false},     {u'\t', false},     {u'\x7F', false},   {u'\u0085', false},
      {u'\u03A9', false}, {u'\u200F', false}, {u'\uFEFF', false}, {char16_t(0xD83D), false},
      {u'\u00AD', false}};
  for (const auto& [c, held] : cases) EXPECT_EQ(nameCanHold(c, Latin1CodePage), held) << int(c);
  // Pages that hold format characters as bytes of their own: the soft hyphen at AD, the Hebrew
  // page's direction marks at FD and FE, the Arabic page's zero-width joiners at 9D and 9E.
  const std::pair<unsigned, char16_t> formats[] = {{1252, u'\u00AD'},
                                                   {1255, u'\u200E'},
                                                   {1255, u'\u200F'},
                                                   {1256, u'\u200C'},
                                                   {1256, u'\u200D'}};
  for (const auto& [page, c] : formats) EXPECT_FALSE(nameCanHold(c, page)) << page << ' ' << int(c);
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
  // XOR with 0xA5 changes a byte whatever it held, so the random block needs no special values. If
  // a member landed elsewhere, its byte would differ from the original at an offset that is not
  // expected, and the ASSERT would stop at the first such byte.
  const PartyBlockBytes original = randomBlock(7);
  PartyBlock party = decodePartyBlock(original);
  c.set(party[c.character]);
  const PartyBlockBytes written = encodePartyBlock(party);
  for (std::size_t i = 0; i < PartyBlockSize; ++i) {
    if (PartyBlockOffset + i == c.fileOffset)
      EXPECT_EQ(written[i], 0xA5 ^ original[i]) << c.member;
    else
      ASSERT_EQ(written[i], original[i])
          << c.member << " also changed file offset " << PartyBlockOffset + i;
  }
}

template <auto Member>
std::function<void(CharacterRecord&)> flip() {
  return [](CharacterRecord& r) { r.*Member ^= 0xA5; };
}
std::function<void(CharacterRecord&)> flipItem(std::size_t i) {
  // The index is captured by value because the function object outlives this call.
  return [i](CharacterRecord& r) { r.Item[i] ^= 0xA5; };
}
std::function<void(CharacterRecord&)> flipMagic(std::size_t i) {
  return [i](CharacterRecord& r) { r.Magic[i] ^= 0xA5; };
}

// The offsets count from the start of the file and fit records of 56 bytes. Level of character 3
// is at 68,739 + 2 * 56 = 68,851, and Ailments of character 30 at 68,772 + 29 * 56 = 70,396. The
// last record thus shows an error in the record size 29 times over.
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
        MemberCase{"Item(0)", 1, 68'761, flipItem(0)},
        MemberCase{"Item(1)", 1, 68'763, flipItem(1)},
        MemberCase{"Item(2)", 1, 68'765, flipItem(2)},
        MemberCase{"Item(3)", 1, 68'767, flipItem(3)},
        MemberCase{"Magic(0)", 1, 68'768, flipMagic(0)},
        MemberCase{"Magic(3) of character 2", 2, 68'827, flipMagic(3)},
        MemberCase{"Ailments of character 30", 30, 70'396, flip<&CharacterRecord::Ailments>()}),
    [](const auto& test) {
      // GoogleTest takes no blanks or brackets in a test name, so "Item(0)" becomes "Item0". The
      // cast is needed because isalnum is undefined for a negative char.
      std::string name = test.param.member;
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

TEST(PartyBlockCodec, OpaqueMembersAreCarriedThrough) {
  PartyBlockBytes block = randomBlock(3);
  const std::array<std::uint8_t, 4> marker{0x01, 0x02, 0x03, 0x04};
  // Offset 26 from the start of the block falls in character 1's record. Four different bytes
  // would also reveal a change of order.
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
