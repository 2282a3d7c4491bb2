/*
 * Turns fixed tables of short names into the numbered texts of three lists: classes, items and
 * magic. A code is an index throughout: the class table is read once, the item table twice, and
 * magic labels are worked out from the quarter and position of the code, with a few exceptions.
 * Each list is built on the first call of its function and kept in a local static, so later calls
 * return a reference to the same vector and the order of calls does not matter.
 */
#include "code_lists.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace varnok {

namespace {

// The position of a label is its code, so inserting or moving one renumbers others. A label too
// few would still compile and leave an empty one at the end.
constexpr std::array<std::string_view, 32> ClassLabels{
    "SDMAN", "KNTE", "WARR", "MAGE", "PRST", "ACHR", "BDMN", "WFMN", "RNGR", "PHNK", "THIF",
    "TORT",  "HERO", "PLDN", "PGNT", "GLDT", "BRN",  "WIZ",  "SORC", "VICR", "MMNK", "SNIP",
    "BRGN",  "BDBT", "WFBR", "BWNT", "PHNX", "NINJ", "MNST", "RBT",  "GLM",  "RDBM"};

// Codes 128 to 255 are the same items with bit 7 set, shown with "(E)".
constexpr std::array<std::string_view, 128> ItemLabels{
    "Medical Herb",   "Healing Seed",    "Healing Drop",    "Antidote",       "Angel Wing",
    "Fairy Powder",   "Healing Water",   "Fairy Tear",      "Healing Rain",   "Power Water",
    "Protect Milk",   "Quick Chicken",   "Running Pimento", "Cheerful Bread", "Bright Honey",
    "Brave Apple",    "Shining Ball",    "Blizzard",        "Holy Thunder",   "Power Ring",
    "Protect Ring",   "Quick Ring",      "Running Ring",    "White Ring",     "Black Ring",
    "Evil Ring",      "Leather Glove",   "Power Glove",     "Brass Knuckles", "Iron Knuckles",
    "Mysti Knuckles", "Giant Knuckles",  "Evil Knuckles",   "Short Axe",      "Hand Axe",
    "Middle Axe",     "Power Axe",       "Battle Axe",      "Large Axe",      "Great Axe",
    "Heat Axe",       "Atlas Axe",       "Ground Axe",      "Rune Axe",       "Evil Axe",
    "Wooden Arrow",   "Iron Arrow",      "Steel Arrow",     "Robin Arrow",    "Assault Shell",
    "Great Shot",     "Nazca Cannon",    "Buster Shot",     "Hyper Cannon",   "Grand Cannon",
    "Evil Shot",      "Wooden Stick",    "Short Sword",     "Middle Sword",   "Long Sword",
    "Steel Sword",    "Achilles Sword",  "Broad Sword",     "Buster Sword",   "Great Sword",
    "Critical Sword", "Battle Sword",    "Force Sword",     "Counter Sword",  "Levanter",
    "Dark Sword",     "Wooden Sword",    "Short Spear",     "Bronze Lance",   "Spear",
    "Steel Lance",    "Power Spear",     "Heavy Lance",     "Javelin",        "Chrome Lance",
    "Valkyrie",       "Holy Lance",      "Mist Javelin",    "Halberd",        "Evil Lance",
    "Wooden Rod",     "Short Rod",       "Bronze Rod",      "Iron Rod",       "Power Stick",
    "Flail",          "Guardian Staff",  "Indra Staff",     "Mage Staff",     "Wish Staff",
    "Great Rod",      "Supply Staff",    "Holy Staff",      "Freeze Staff",   "Goddess Staff",
    "Mistery Staff",  "Demon Rod",       "Iron Ball",       "Short Knife",    "Dagger",
    "Knife",          "Thieve's Dagger", "Katana",          "Ninja Katana",   "Gisarme",
    "Taros Sword",    "Right of Hope",   "Wooden Panel",    "Sky Orb",        "Cannon",
    "Dry Stone",      "Dynamite",        "Arm of Golem",    "Pegasus Wing",   "Warrior Pride",
    "Silver Tank",    "Secret Book",     "Vigor Ball",      "Mithril",        "Life Ring",
    "Cotton Ballon",  "Chirrup Sandals", "Nothing"};

// The sixteen spells. In the magic codes the top two bits give the spell's level mark and the
// low six bits the spell; only the first 64 codes of each quarter are the spells themselves.
constexpr std::array<std::string_view, 16> SpellLabels{
    "Heal",   "Aura",  "Detox",  "Boost", "Slow",   "Attack", "Dispel", "Muddle",
    "Desoul", "Sleep", "Egress", "Blaze", "Freeze", "Bolt",   "Blast",  "Spoit"};

// Codes 208 to 231 carry names of their own.
constexpr std::array<std::string_view, 24> LateMagicLabels{
    "Healin", "Flame",  "Snow",   "Demon", "Power",  "Guard",  "Speed",  "Idaten",
    "Health", "B.Rock", "Laser",  "Katon", "Raijin", "Dao",    "Apollo", "Neptun",
    "Atlas",  "Powder", "G.Tear", "Hanny", "Brave",  "F.Ball", "Brezad", "Thundr"};

// Shown for codes 15 to 62, 80 to 127, 144 to 191 and 232 to 255, which have neither a spell nor a
// name.
constexpr std::string_view UnknownMagic = "??????";
// Equals 3 * 64 + 16, the first code after the sixteen spells of the last quarter, so these names
// hide no spell.
constexpr std::size_t LateMagicFirst = 208;
constexpr std::array<std::string_view, 4> LevelMarks{"", "(2)", "(3)", "(4)"};

// The label is copied before the return, so it may view a temporary string, as it does in
// ItemList.
std::string entry(std::size_t code, std::string_view label) {
  return std::to_string(code) + "-" + std::string(label);
}

// The code must be below 256, since code / 64 picks one of four marks. Names of single codes are
// settled first, then level and spell decide the rest: 130 gives level 2 and spell 2, so
// "Detox(3)".
std::string magicLabel(std::size_t code) {
  if (code >= LateMagicFirst && code < LateMagicFirst + LateMagicLabels.size())
    return std::string(LateMagicLabels[code - LateMagicFirst]);
  // Must come before the range test below, which would turn 63 into the unknown label, as it does
  // 127, 191 and 255.
  if (code == 63) return "Nothing";
  const std::size_t level = code / 64;
  const std::size_t spell = code % 64;
  // The unmarked quarter has no spell 15: "Spoit" appears only with a mark.
  const std::size_t spellsInQuarter = level == 0 ? SpellLabels.size() - 1 : SpellLabels.size();
  // Keeps the index inside SpellLabels: 15 stops here, while 79 goes on to become "Spoit(2)".
  if (spell >= spellsInQuarter) return std::string(UnknownMagic);
  std::string label = std::string(SpellLabels[spell]) + std::string(LevelMarks[level]);
  // The game's own list has a blank after this one entry; it is part of the entry's text.
  if (code == 66) label += ' ';
  return label;
}

}  // namespace

const std::vector<std::string>& ClassList() {
  // The language runs this initialization once, even when several threads make the first call
  // together.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> entries;
    for (std::size_t code = 0; code < ClassLabels.size(); ++code)
      entries.push_back(entry(code, ClassLabels[code]));
    return entries;
  }();
  return list;
}

const std::vector<std::string>& ItemList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> entries;
    // Two passes over the table: code 127 is "Nothing", and code 255 wraps to the same label and
    // becomes "Nothing(E)".
    for (std::size_t code = 0; code < 2 * ItemLabels.size(); ++code) {
      const std::string_view label = ItemLabels[code % ItemLabels.size()];
      entries.push_back(
          entry(code, code < ItemLabels.size() ? std::string(label) : std::string(label) + "(E)"));
    }
    return entries;
  }();
  return list;
}

const std::vector<std::string>& MagicList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> entries;
    for (std::size_t code = 0; code < 256; ++code) entries.push_back(entry(code, magicLabel(code)));
    return entries;
  }();
  return list;
}

}  // namespace varnok
