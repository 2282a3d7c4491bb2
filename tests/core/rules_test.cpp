/*
 * Tests the rules that turn typed text into stored bytes and names, and the code lists shown for
 * classes, items and magic. Number text is read as a leading value, clamped to the range of a byte
 * while the user types, and rounded to the byte that is stored. Name text is cut at its first
 * space and filled to eight characters. The list tests tie each entry's position to the code in
 * its text, which ListCode must read back.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "rules/code_lists.h"
#include "rules/value_rules.h"

namespace varnok {
namespace {

struct LeadingCase {
  std::u16string text;
  double value;
};

// Blanks, tabs and line ends are skipped even inside a number, so "1 e 2" is 100. D works as an
// exponent mark like E, and an exponent without digits is dropped: "1e+" is 1. Reading stops at
// the first character that does not fit, and text without a number in front gives 0.
TEST(LeadingValue, ReadsTheNumberATextBeginsWith) {
  // Kept as a grid: five cases to a line.
  // clang-format off
  const LeadingCase cases[] = {
      {u"", 0},        {u"-", 0},         {u".", 0},          {u"abc", 0},     {u"42", 42},
      {u"007", 7},     {u"+5", 5},        {u"-5", -5},        {u" 1 2 ", 12},  {u"1\t2\n3", 123},
      {u"12a", 12},    {u"1.5", 1.5},     {u".5", 0.5},       {u"5.", 5},      {u"1.2.3", 1.2},
      {u"1e2", 100},   {u"1D2", 100},     {u"2E-1", 0.2},     {u"1e", 1},      {u"1e+", 1},
      {u"9e9", 9e9},   {u"&HFF", 255},    {u"&hf", 15},       {u"&O17", 15},   {u"&H", 0},
      {u"&HG", 0},     {u"&", 0},         {u"- 7", -7},       {u"3,5", 3},     {u"1e999", HUGE_VAL},
      {u"1e-999", 0},  {u"\u0663", 0},    {u"1 e 2", 100},
      // At the edges of a double: below the smallest one is zero, with its sign; above the
      // largest one is infinite, whatever the sign of the exponent.
      {u"." + std::u16string(323, u'0') + u"1", 0},
      {u"-0." + std::u16string(324, u'0') + u"91", -0.0},
      {u"1" + std::u16string(309, u'0') + u"d-0", HUGE_VAL},
      {u"1" + std::u16string(400, u'0') + u"e-50", HUGE_VAL},
      {u"-1" + std::u16string(310, u'0') + u"e-1", -HUGE_VAL},
      {u"1e-320", 1e-320},
      {u"0." + std::u16string(400, u'0') + u"1e401", 1},
      // Whole numbers in &H and &O form beyond 2^53 are the nearest double of the whole number.
      {u"&H212FD3266E0381D", 0x212FD3266E0381Dp0},
      {u"&O10227723114670034035", 0x212FD3266E0381Dp0},
      {u"&HFFFFFFFFFFFFFFFFF", 0x1p68},
      {u"&H" + std::u16string(300, u'F'), HUGE_VAL}};
  // clang-format on
  for (const auto& c : cases) {
    const std::string shown(c.text.begin(), c.text.end());
    EXPECT_EQ(LeadingValue(c.text), c.value) << shown;
    // Equality takes 0 and -0 for the same, so the sign is compared apart. A lone "-" must give
    // plain zero, while a negative number too small for a double keeps its sign.
    EXPECT_EQ(std::signbit(LeadingValue(c.text)), std::signbit(c.value)) << shown;
  }
}

TEST(CanBeInNumberText, KeepsEveryCharacterTheLeadingValueReads) {
  using namespace std::literals;
  for (const char16_t c : u"0123456789abcdefABCDEFhHoO&+-. \t\n"sv)
    EXPECT_TRUE(canBeInNumberText(c)) << int(c);
  // The sv suffix matters here: the list holds a NUL of its own, which must be tested, and the
  // literal's closing NUL is left out.
  for (const char16_t c : u"xXgGzZ,;/*%$_()\r\0\u00A0\u200F\uFEFF\uFF11\u0663\u06F3\u00B2\u2212"sv)
    EXPECT_FALSE(canBeInNumberText(c)) << int(c);
}

// A numeric box whose change handling behaves as the page's does: clamp, then store. Setting its
// text from inside ClampText runs that handling again before setText returns.
class ReentrantBox final : public ClampBox {
 public:
  std::u16string text() const override { return m_text; }
  void setText(const std::u16string& text) override {
    // The text is stored before onChange because ClampText reads it back. For "300" the first run
    // replaces it with "255", the nested run stores 255 and finds nothing to clamp, and the first
    // run then stores 255 again from the new text.
    m_text = text;
    ++changes;
    onChange();
  }
  void type(const std::u16string& text) { setText(text); }
  void onChange() {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ClampText(*this, 255);
    if (auto value = boxTextToByte(m_text)) stored = *value;
    --depth;
  }
  // A value that no row's number gives, so finding 77 afterwards means nothing was stored.
  std::uint8_t stored = 77;
  int changes = 0;
  int depth = 0;
  int maxDepth = 0;

 private:
  std::u16string m_text;
};

struct ClampCase {
  std::u16string typed;
  std::u16string shown;
  std::uint8_t stored;
};

TEST(ClampText, HoldsTheBoxWithinZeroTo255AndStoresTheResult) {
  // Text within the range stays as typed, even "007" or "12a", and text without a number is left
  // alone with nothing stored, so a user can pass through "" or "-" on the way to a number.
  const ClampCase cases[] = {
      {u"300", u"255", 255}, {u"9e9", u"255", 255},   {u"-5", u"0", 0},     {u"255", u"255", 255},
      {u"0", u"0", 0},       {u"256", u"255", 255},   {u"007", u"007", 7},  {u"-0", u"-0", 0},
      {u"-.1", u"0", 0},     {u"&HFFF", u"255", 255}, {u"12a", u"12a", 12}, {u"", u"", 77},
      {u"-", u"-", 77},      {u".", u".", 77},        {u"x", u"x", 77},     {u"1.5", u"1.5", 2}};
  for (const auto& c : cases) {
    ReentrantBox box;
    box.type(c.typed);
    const std::string typed(c.typed.begin(), c.typed.end());
    EXPECT_EQ(box.text(), c.shown) << typed;
    EXPECT_EQ(box.stored, c.stored) << typed;
    EXPECT_LE(box.maxDepth, 2) << typed << ": a replacement should settle after one nested run";
  }
}

TEST(ClampText, TypingKeyByKeyStoresEachStep) {
  ReentrantBox box;
  std::vector<int> stored;
  for (const char16_t* text : {u"3", u"30", u"300"}) {
    box.type(text);
    stored.push_back(box.stored);
  }
  EXPECT_EQ(stored, (std::vector<int>{3, 30, 255}));
  EXPECT_EQ(box.text(), u"255");
}

TEST(BoxTextToByte, RoundsHalvesToEven) {
  // Kept as a grid of cases.
  // clang-format off
  const std::pair<std::u16string, int> cases[] = {
      {u"0.5", 0}, {u"1.5", 2}, {u"2.5", 2}, {u"3.5", 4}, {u".5", 0},     {u"254.5", 254},
      {u"2.4", 2}, {u"2.6", 3}, {u"7", 7},   {u"255", 255}, {u"0.49999", 0}, {u"1e2", 100},
      {u"0.50000000000000000001", 1}, {u"5.49999999999999999999", 5},
      {u"254.50000000000000000001", 255}, {u"3.50000000000000000000", 4},
      {u"0." + std::u16string(400, u'0') + u"25e401", 2}, {u"25.5e1", 255},
      {u"-0.5", 0}, {u"&H212FD3266E0381D", 255}, {u"1" + std::u16string(400, u'0'), 255}};
  // clang-format on
  for (const auto& [text, byte] : cases)
    EXPECT_EQ(boxTextToByte(text), std::optional<std::uint8_t>(byte))
        << std::string(text.begin(), text.end());
}

TEST(ByteToText, IsPlainDecimal) {
  EXPECT_EQ(byteToText(0), u"0");
  EXPECT_EQ(byteToText(7), u"7");
  EXPECT_EQ(byteToText(255), u"255");
}

TEST(NameRules, StoreTheTextUpToItsFirstSpaceFilledWithNul) {
  // The cut at the space comes before the fill, so " Lead" becomes eight NULs, and text beyond
  // eight characters is dropped.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Ann", std::u16string(u"Ann\0\0\0\0\0", 8)},
      {u"Sir Max", std::u16string(u"Sir\0\0\0\0\0", 8)},
      {u" Lead", std::u16string(8, u'\0')},
      {u"", std::u16string(8, u'\0')},
      {u"Abcdefgh", u"Abcdefgh"},
      {u"Abcdefghij", u"Abcdefgh"},
      {u"Abcdefg ", std::u16string(u"Abcdefg\0", 8)},
  };
  for (const auto& [typed, stored] : cases)
    EXPECT_EQ(nameFromBoxText(typed), stored) << std::string(typed.begin(), typed.end());
}

TEST(NameRules, PadNameLeavesANameWithoutASpaceAlone) {
  // A NUL does not end the name for PadName; a space does. Here the space is at index 4, so the
  // four characters before it stay, NUL included, and four NULs follow.
  const std::u16string withNul(u"An\0x yz\0", 8);
  EXPECT_EQ(PadName(withNul), withNul.substr(0, 4) + std::u16string(4, u'\0'));
  const std::u16string noSpace(u"Ann\0xyz\0", 8);
  EXPECT_EQ(PadName(noSpace), noSpace);
}

TEST(ListCode, ReadsTheCodeAtTheFrontOfAnEntry) {
  // The second argument is how many characters hold the code. With a width of 3, "12-" still gives
  // 12, as the dash ends the number.
  EXPECT_EQ(ListCode(u"0-SDMAN", 2), 0);
  EXPECT_EQ(ListCode(u"31-RDBM", 2), 31);
  EXPECT_EQ(ListCode(u"12-Running Pimento", 3), 12);
  EXPECT_EQ(ListCode(u"128-Medical Herb(E)", 3), 128);
  EXPECT_EQ(ListCode(u"66-Detox(2) ", 3), 66);
}

std::u16string wide(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CodeLists, EveryEntryStartsWithItsCodeAndListCodeRecoversIt) {
  const struct {
    const std::vector<std::string>& list;
    std::size_t count;
    std::size_t width;
    std::size_t longest;
  } lists[] = {{ClassList(), 32, ClassCodeWidth, 7},
               {ItemList(), 256, ItemCodeWidth, 22},
               {MagicList(), 256, MagicCodeWidth, 13}};
  for (const auto& l : lists) {
    ASSERT_EQ(l.list.size(), l.count);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < l.list.size(); ++i) {
      const std::string& entry = l.list[i];
      EXPECT_EQ(entry.rfind(std::to_string(i) + "-", 0), 0u) << entry;
      EXPECT_EQ(ListCode(wide(entry), l.width), i) << entry;
      for (char c : entry) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << entry;
      const bool blankAtAnEnd = entry.front() == ' ' || entry.back() == ' ';
      // Comparing addresses picks out the magic list itself, which needs MagicList to return the
      // same object on each call. Its entry 66 is the one that ends in a blank.
      EXPECT_EQ(blankAtAnEnd, &l.list == &MagicList() && i == 66) << '"' << entry << '"';
      longest = std::max(longest, entry.size());
    }
    EXPECT_EQ(longest, l.longest);
  }
}

TEST(CodeLists, NamedEntries) {
  EXPECT_EQ(ClassList()[0], "0-SDMAN");
  EXPECT_EQ(ClassList()[12], "12-HERO");
  EXPECT_EQ(ClassList()[31], "31-RDBM");
  EXPECT_EQ(ItemList()[0], "0-Medical Herb");
  EXPECT_EQ(ItemList()[106], "106-Thieve's Dagger");
  EXPECT_EQ(ItemList()[127], "127-Nothing");
  EXPECT_EQ(ItemList()[128], "128-Medical Herb(E)");
  EXPECT_EQ(ItemList()[140], "140-Running Pimento(E)");
  EXPECT_EQ(ItemList()[144], "144-Shining Ball(E)");
  EXPECT_EQ(ItemList()[255], "255-Nothing(E)");
  // Taking off the digits leaves "-" and the name, so the upper half can be compared with the
  // lower although the codes differ by 128.
  for (std::size_t i = 0; i < 128; ++i)
    EXPECT_EQ(ItemList()[i + 128].substr(std::to_string(i + 128).size()),
              ItemList()[i].substr(std::to_string(i).size()) + "(E)");

  const auto& magic = MagicList();
  EXPECT_EQ(magic[0], "0-Heal");
  EXPECT_EQ(magic[14], "14-Blast");
  EXPECT_EQ(magic[15], "15-??????");
  EXPECT_EQ(magic[62], "62-??????");
  EXPECT_EQ(magic[63], "63-Nothing");
  EXPECT_EQ(magic[64], "64-Heal(2)");
  EXPECT_EQ(magic[66], "66-Detox(2) ");
  EXPECT_EQ(magic[79], "79-Spoit(2)");
  EXPECT_EQ(magic[80], "80-??????");
  EXPECT_EQ(magic[128], "128-Heal(3)");
  EXPECT_EQ(magic[133], "133-Attack(3)");
  EXPECT_EQ(magic[143], "143-Spoit(3)");
  EXPECT_EQ(magic[192], "192-Heal(4)");
  EXPECT_EQ(magic[207], "207-Spoit(4)");
  EXPECT_EQ(magic[208], "208-Healin");
  EXPECT_EQ(magic[217], "217-B.Rock");
  EXPECT_EQ(magic[231], "231-Thundr");
  EXPECT_EQ(magic[232], "232-??????");
  EXPECT_EQ(magic[255], "255-??????");
  // The 168 unnamed entries leave 88 named ones, which fits runs from 0 to 14, 63 alone, 64 to 79,
  // 128 to 143 and 192 to 231: 15 + 1 + 16 + 16 + 40.
  EXPECT_EQ(std::count_if(magic.begin(), magic.end(),
                          [](const std::string& e) { return e.ends_with("-??????"); }),
            168);
}

}  // namespace
}  // namespace varnok
