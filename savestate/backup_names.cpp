/*
 * Builds the file names of a state's backups from its path and a local time, and reads such names
 * back. The writers join state, stamp and hash into a stem and add an ending; the readers strip
 * the endings from the back and match what is left against the same state and hash. A state's own
 * name may hold spaces and dashes, so the readers go by fixed lengths, not separators: a change to
 * what a writer prints needs the same change in the lengths and checks here.
 */
#include "backup_names.h"

#include <cstdio>
#include <string_view>

#include "path_text.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Suffix = ".bak";
constexpr std::string_view FirstCopyMark = " first";
constexpr std::string_view PartialSuffix = ".partial";
// "2026-12-24 19-30-05 +0100": the local time as the player reads it, and its zone, without the
// colons Windows refuses.
constexpr std::size_t StampLength = 25;
constexpr std::size_t HashLength = 6;
constexpr std::size_t RandomHexLength = 8;

// Two states of one name in two folders get different names: the hash tells their paths apart.
std::string pathHash(const fs::path& resolvedPath) {
  std::uint32_t hash = 2'166'136'261u;  // 32-bit FNV-1a
  // Normalised first, so "a/./b" and "a/b" give one hash.
  for (const char8_t c : resolvedPath.lexically_normal().generic_u8string()) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16'777'619u;
  }
  char text[8];
  // The low 24 bits print as exactly HashLength digits, zeros kept: 0x12000ABC gives "000abc".
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(hash & 0xFFFFFFu));
  return text;
}

// A backup folder may be carried to Windows, which holds none of these in a name; a name too long
// for a backup's is cut, never inside a UTF-8 character, and the hash still tells it apart.
std::string portableName(const fs::path& resolvedPath) {
  std::string name = utf8Text(resolvedPath.filename());
  // The cast matters where char is signed: the bytes of a multi-byte character would be negative
  // there, pass as below 0x20 and become underscores.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  if (name.size() > MaxStatePartOfName) {
    // name[cut] is the first byte dropped. With a three-byte character at 199 to 201, byte 200 is
    // a continuation byte, so cut steps back to 199 and the whole character goes.
    std::size_t cut = MaxStatePartOfName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

// Takes digits alone, no sign or space. The value must fit an int; the callers here ask for six
// digits at most.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool allHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March, so January and February belong to the year before and a leap day comes
  // last.
  y -= m <= 2;
  // Division rounds toward zero, so a negative year is shifted first: January of year 0 is y = -1,
  // era -1, yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: April begins at (153 * 1 + 2) / 5 = 31, May at 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

std::optional<std::int64_t> utcSecondsOf(std::string_view s) {
  const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2),
             hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2),
             zoneHours = digits(s, 21, 2), zoneMinutes = digits(s, 23, 2);
  // The digit checks come first: they prove that s reaches 25 characters, so the indexing after
  // them stays inside.
  if (!year || !month || !day || !hour || !minute || !second || !zoneHours || !zoneMinutes ||
      s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != '-' || s[16] != '-' || s[19] != ' ' ||
      (s[20] != '+' && s[20] != '-') || *month < 1 || *month > 12 || *day < 1 || *day > 31)
    return std::nullopt;
  // The sign covers hours and minutes alike: "-0330" is -210.
  const int offset = (s[20] == '-' ? -1 : 1) * (*zoneHours * 60 + *zoneMinutes);
  return daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86'400 +
         std::int64_t{*hour} * 3'600 + std::int64_t{*minute} * 60 + *second -
         std::int64_t{offset} * 60;
}

// Whether text is "<state> <stamp> <hash>", the stem every name of this state's backups begins
// with; the stamp's offset in text when it is.
std::optional<std::size_t> stampInStem(std::string_view text, const BackupName& name) {
  // The length is compared first, which keeps the indexing below in range. What stands in the
  // stamp's place is not looked at.
  if (text.size() != name.state.size() + 1 + StampLength + 1 + HashLength ||
      !text.starts_with(name.state) || text[name.state.size()] != ' ' ||
      text[text.size() - HashLength - 1] != ' ' || !text.ends_with(name.hash))
    return std::nullopt;
  return name.state.size() + 1;
}

}  // namespace

BackupName BackupName::of(const fs::path& resolvedPath) {
  return {portableName(resolvedPath), pathHash(resolvedPath)};
}

std::string BackupName::stem(const LocalTime& made) const {
  const LocalTime& t = made;
  // The sign is printed apart, since -30 / 60 is 0 and would lose it.
  const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  char text[StampLength + 8];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d %c%02d%02d", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100,
                t.offsetMinutes < 0 ? '-' : '+', (offset / 60) % 100, offset % 60);
  return state + " " + text + " " + hash;
}

std::string BackupName::fileName(const std::string& stem, int clash, bool firstCopy) {
  std::string name = stem;
  // The first name tried carries no number, which parseBackupName reads as clash 1.
  if (clash > 1) name.append("-").append(std::to_string(clash));
  if (firstCopy) name.append(FirstCopyMark);
  return name.append(Suffix);
}

std::string BackupName::partialName(const std::string& stem, const std::string& randomHex) {
  return stem + "." + randomHex + std::string(PartialSuffix);
}

bool BackupName::isPartial(const std::string& fileName) const {
  std::string_view text = fileName;
  if (!text.ends_with(PartialSuffix)) return false;
  text.remove_suffix(PartialSuffix.size());
  // The size check keeps the unsigned subtraction from wrapping.
  if (text.size() < RandomHexLength + 1 || text[text.size() - RandomHexLength - 1] != '.' ||
      !allHex(text.substr(text.size() - RandomHexLength)))
    return false;
  text.remove_suffix(RandomHexLength + 1);
  return stampInStem(text, *this).has_value();
}

std::optional<ParsedBackupName> parseBackupName(const std::string& fileName,
                                                const BackupName& name) {
  std::string_view body = fileName;
  if (!body.ends_with(Suffix)) return std::nullopt;
  body.remove_suffix(Suffix.size());
  ParsedBackupName parsed;
  if (body.ends_with(FirstCopyMark)) {
    parsed.firstCopy = true;
    body.remove_suffix(FirstCopyMark.size());
  }
  // A clash number follows the hash: "-2" up to "-1000".
  const std::size_t stemLength = name.state.size() + 1 + StampLength + 1 + HashLength;
  if (body.size() > stemLength) {
    const std::string_view number = body.substr(stemLength);
    // One to six digits with no leading zero, so each clash number has a single spelling.
    if (number.size() < 2 || number.size() > 7 || number[0] != '-' || number[1] == '0')
      return std::nullopt;
    const std::optional<int> clash = digits(number, 1, number.size() - 1);
    if (!clash || *clash < 2) return std::nullopt;
    parsed.order.clash = *clash;
    body = body.substr(0, stemLength);
  }
  const std::optional<std::size_t> stampAt = stampInStem(body, name);
  if (!stampAt) return std::nullopt;
  // A stem can match and still hold no valid time; such a file is not taken for a backup.
  const std::optional<std::int64_t> utc = utcSecondsOf(body.substr(*stampAt, StampLength));
  if (!utc) return std::nullopt;
  parsed.order.utcSeconds = *utc;
  return parsed;
}

}  // namespace varnok
