/*
 * Compares two party blocks record by record and words what differs for display. partyDifferences
 * hands each pair of characters to changesOf, which goes through the shown values in turn and then
 * tests whether anything unshown is left over. Each differing value is put into words and joined
 * by change, with the backup's side on the left. The describe overloads only join text that is
 * already made, so they neither compare again nor need the party blocks.
 */
#include "party_differences.h"

#include <array>

#include "rules/code_lists.h"
#include "savestate/thousands.h"

namespace varnok {

namespace {

// The escape stands in a narrow literal, so it becomes UTF-8 only when the compiler's execution
// character set is UTF-8.
constexpr const char* Arrow = " \u2192 ";

// The boxes of numbers, labelled as the page labels them; a pair's two boxes are told apart.
struct NumberField {
  const char* label;
  // A pointer to member lets one loop read the same box from both records.
  std::uint8_t CharacterRecord::*member;
};
// The order of the rows is the order of the changes in the text. A row beyond the stated size does
// not compile; a size larger than the rows leaves null pointers at the end.
constexpr std::array<NumberField, 13> NumberFields{{
    {"Level", &CharacterRecord::Level},
    {"HP (left)", &CharacterRecord::HPL},
    {"HP (right)", &CharacterRecord::HPR},
    {"MP (left)", &CharacterRecord::MPL},
    {"MP (right)", &CharacterRecord::MPR},
    {"ATT (left)", &CharacterRecord::ATTL},
    {"ATT (right)", &CharacterRecord::ATTR},
    {"DEF (left)", &CharacterRecord::DEFL},
    {"DEF (right)", &CharacterRecord::DEFR},
    {"AGI (left)", &CharacterRecord::AGIL},
    {"AGI (right)", &CharacterRecord::AGIR},
    {"MOV (left)", &CharacterRecord::MOVL},
    {"MOV (right)", &CharacterRecord::MOVR},
}};

// Splits the code point into groups of six bits, highest first: U+00E9 gives 0xC0 | 3 and 0x80 |
// 0x29, the bytes C3 A9. Surrogates are not checked here; shownName replaces them before the call.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A name as its box shows it: up to its first NUL. Names are single-byte characters of a code
// page, so a lone surrogate cannot come; one would read as U+FFFD.
std::string shownName(const std::u16string& name) {
  std::string text;
  // Without a NUL, find gives npos and substr takes the whole name.
  for (const char16_t c : name.substr(0, name.find(u'\0')))
    appendUtf8(text, c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(c));
  return text;
}

// The bounds check matters for the class list, which has 32 entries: a stored class of 40 reads
// "code 40 (not in the list)".
std::string listEntry(const std::vector<std::string>& list, std::uint8_t code) {
  if (code < list.size()) return list[code];
  return "code " + std::to_string(code) + " (not in the list)";
}

// The page has no box for the ailment itself; its options show whether there is one.
std::string ailmentText(std::uint8_t ailments) {
  return ailments == 0 ? "none" : "some (" + std::to_string(ailments) + ")";
}

std::string change(const std::string& label, const std::string& from, const std::string& to) {
  return label + " " + from + Arrow + to;
}

std::vector<std::string> changesOf(const CharacterRecord& from, const CharacterRecord& to) {
  std::vector<std::string> changes;
  // Compares the names as shown, so two that differ only after their first NUL count as equal
  // here; the last test below catches those.
  if (shownName(from.Name) != shownName(to.Name))
    changes.push_back(change("Name", "\u201C" + shownName(from.Name) + "\u201D",
                             "\u201C" + shownName(to.Name) + "\u201D"));
  if (from.Class != to.Class)
    changes.push_back(
        change("Class", listEntry(ClassList(), from.Class), listEntry(ClassList(), to.Class)));
  for (const NumberField& field : NumberFields)
    if (from.*field.member != to.*field.member)
      changes.push_back(change(field.label, std::to_string(from.*field.member),
                               std::to_string(to.*field.member)));
  if (from.Ailments != to.Ailments)
    changes.push_back(change("Ailments", ailmentText(from.Ailments), ailmentText(to.Ailments)));
  for (std::size_t i = 0; i < from.Item.size(); ++i)
    if (from.Item[i] != to.Item[i])
      changes.push_back(change("Item #" + std::to_string(i + 1),
                               listEntry(ItemList(), from.Item[i]),
                               listEntry(ItemList(), to.Item[i])));
  for (std::size_t i = 0; i < from.Magic.size(); ++i)
    if (from.Magic[i] != to.Magic[i])
      changes.push_back(change("Magic #" + std::to_string(i + 1),
                               listEntry(MagicList(), from.Magic[i]),
                               listEntry(MagicList(), to.Magic[i])));
  // The bytes the page does not show still go back with the character.
  CharacterRecord shownOnly = from;
  // Done only for names that read the same. When they read differently the change is already
  // listed, and the copy keeps the old name so that it is not reported twice.
  if (shownName(from.Name) == shownName(to.Name)) shownOnly.Name = to.Name;  // past its first NUL
  // The copy starts as the backup's record and takes over only unshown members, so a changed level
  // or item cannot set off the last comparison. An unshown member left out of these assignments
  // would change without being reported.
  shownOnly.Opaque8 = to.Opaque8;
  shownOnly.Opaque12 = to.Opaque12;
  shownOnly.Opaque14 = to.Opaque14;
  shownOnly.Opaque26 = to.Opaque26;
  shownOnly.Opaque30 = to.Opaque30;
  shownOnly.Opaque32 = to.Opaque32;
  shownOnly.ItemSpacers = to.ItemSpacers;
  shownOnly.Opaque45 = to.Opaque45;
  shownOnly.Opaque49 = to.Opaque49;
  shownOnly.Opaque53 = to.Opaque53;
  shownOnly.Opaque55 = to.Opaque55;
  if (shownOnly != from) changes.emplace_back("bytes the page does not show");
  return changes;
}

}  // namespace

PartyDifferences partyDifferences(const PartyBlock& backup,
                                  std::optional<std::uint32_t> backupMoney, const PartyBlock& page,
                                  std::optional<std::uint32_t> pageMoney) {
  PartyDifferences differences;
  // Characters are numbered from 1, and the same number indexes the block and appears in the text.
  for (std::size_t n = 1; n <= CharacterCount; ++n) {
    std::vector<std::string> changes = changesOf(backup[n], page[n]);
    if (!changes.empty())
      differences.characters.push_back({n, shownName(page[n].Name), std::move(changes)});
  }
  // Both amounts must be present before either is read; a missing one leaves money empty, just as
  // equal amounts do.
  if (backupMoney && pageMoney && *backupMoney != *pageMoney)
    differences.money = change("Money", withThousands(*backupMoney), withThousands(*pageMoney));
  return differences;
}

std::string describe(const CharacterDifference& difference) {
  std::string text = "P." + std::to_string(difference.character);
  // A character whose name shows as nothing reads "P.3: ", without a second space.
  if (!difference.name.empty()) text += " " + difference.name;
  text += ": ";
  for (std::size_t i = 0; i < difference.changes.size(); ++i) {
    if (i > 0) text += "; ";
    text += difference.changes[i];
  }
  return text;
}

std::vector<std::string> describe(const PartyDifferences& differences) {
  std::vector<std::string> lines;
  for (const CharacterDifference& character : differences.characters)
    lines.push_back(describe(character));
  if (differences.money) lines.push_back(*differences.money);
  // Tested after characters and money are added, so the caller gets at least one line.
  if (lines.empty()) lines.emplace_back("no difference");
  return lines;
}

}  // namespace varnok
