#include "backups.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <utility>

#include "thousands.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Two states of one name in two folders get different names: the hash tells their paths apart.
std::string pathHash(const fs::path& statePath) {
  std::uint32_t hash = 2'166'136'261u;  // 32-bit FNV-1a
  for (const char8_t c : statePath.lexically_normal().generic_u8string()) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16'777'619u;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(hash & 0xFFFFFFu));
  return text;
}

// A backup folder may be carried to Windows, which holds none of these in a name.
std::string portableName(const fs::path& statePath) {
  std::string name = utf8(statePath.filename());
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  return name;
}

// "2026-12-24 19-30-05 +0100": the local time as the player reads it, and its zone, without
// the colons Windows refuses.
constexpr std::size_t StampLength = 25;
constexpr std::size_t HashLength = 6;

std::string stamp(const LocalTime& t) {
  const int offset = t.offsetMinutes < 0 ? -t.offsetMinutes : t.offsetMinutes;
  char text[StampLength + 8];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d %c%02d%02d", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100,
                t.offsetMinutes < 0 ? '-' : '+', (offset / 60) % 100, offset % 60);
  return text;
}

std::string backupFileName(const std::string& stem, int clash) {
  std::string name = stem;
  if (clash > 1) name.append("-").append(std::to_string(clash));
  return name.append(".bak");
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

// Where a backup stands among those of its state: the moment in its name, in UTC so that a
// change of zone or of summer time keeps the order, then the clash number.
struct BackupOrder {
  std::int64_t utcSeconds = 0;
  int clash = 1;
  // clang-tidy 14 takes the defaulted comparison's 0 for a null pointer.
  auto operator<=>(const BackupOrder&) const = default;  // NOLINT(modernize-use-nullptr)
};

std::optional<int> digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The order of a file named as a backup of the state with this name and hash; none for any
// other file.
std::optional<BackupOrder> orderOf(const std::string& fileName, const std::string& name,
                                   const std::string& hash) {
  const std::string suffix = ".bak";
  if (fileName.size() < suffix.size() || !fileName.ends_with(suffix)) return std::nullopt;
  const std::string body = fileName.substr(0, fileName.size() - suffix.size());
  const std::size_t lastSpace = body.rfind(' ');
  if (lastSpace == std::string::npos || lastSpace < StampLength + 1) return std::nullopt;
  const std::string tail = body.substr(lastSpace + 1);
  if (tail.compare(0, HashLength, hash) != 0 || tail.size() < HashLength) return std::nullopt;
  BackupOrder order;
  if (tail.size() > HashLength) {
    const std::string number = tail.substr(HashLength + 1);
    if (tail[HashLength] != '-' || number.empty() || number.size() > 6 || number[0] == '0')
      return std::nullopt;
    const std::optional<int> clash = digits(number, 0, number.size());
    if (!clash || *clash < 2) return std::nullopt;
    order.clash = *clash;
  }
  const std::size_t stampAt = lastSpace - StampLength;
  if (body[stampAt - 1] != ' ' || body.compare(0, stampAt - 1, name) != 0 ||
      stampAt - 1 != name.size())
    return std::nullopt;
  const std::string s = body.substr(stampAt, StampLength);
  const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2),
             hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2),
             zoneHours = digits(s, 21, 2), zoneMinutes = digits(s, 23, 2);
  if (!year || !month || !day || !hour || !minute || !second || !zoneHours || !zoneMinutes ||
      s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != '-' || s[16] != '-' || s[19] != ' ' ||
      (s[20] != '+' && s[20] != '-') || *month < 1 || *month > 12 || *day < 1 || *day > 31)
    return std::nullopt;
  const int offset = (s[20] == '-' ? -1 : 1) * (*zoneHours * 60 + *zoneMinutes);
  order.utcSeconds =
      daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86'400 +
      std::int64_t{*hour} * 3'600 + std::int64_t{*minute} * 60 + *second -
      std::int64_t{offset} * 60;
  return order;
}

std::string randomHex() {
  std::random_device device;
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
  return text;
}

}  // namespace

BackupError::BackupError(fs::path state, fs::path folder, std::error_code code, std::string reason)
    : std::runtime_error("No backup of \"" + utf8(state) + "\" could be made: " + reason + "."),
      m_state(std::move(state)),
      m_folder(std::move(folder)),
      m_code(code),
      m_reason(std::move(reason)) {}

std::vector<fs::path> listBackups(const fs::path& folder, const fs::path& statePath,
                                  BackupFiles& files) {
  std::vector<fs::path> names;
  if (files.list(folder, names)) return {};
  const std::string name = portableName(statePath);
  const std::string hash = pathHash(statePath);
  std::vector<std::pair<BackupOrder, fs::path>> found;
  for (const fs::path& entry : names)
    if (const auto order = orderOf(utf8(entry), name, hash)) found.emplace_back(*order, entry);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> backups;
  backups.reserve(found.size());
  for (const auto& [order, entry] : found) backups.push_back(folder / entry);
  return backups;
}

StateBackups::StateBackups(fs::path folder, BackupFiles& files)
    : m_folder(std::move(folder)), m_files(&files) {}

fs::path StateBackups::beforeSave(const fs::path& statePath, std::uint64_t length,
                                  std::span<const std::uint8_t> bytes) {
  // Whatever goes wrong, the next save must copy again: the state is no longer known.
  const auto fail = [&](std::error_code code, std::string reason) {
    m_expected.erase(statePath);
    throw BackupError(statePath, m_folder, code, std::move(reason));
  };
  if (length > MaxBackupBytes)
    fail(BackupErrc::StateTooLarge, "the file is " + withThousands(length) +
                                        " bytes long, too large for a backup (at most " +
                                        withThousands(MaxBackupBytes) + " bytes)");
  if (bytes.size() != length)
    fail(BackupErrc::StateReadShort, reasonText(BackupErrc::StateReadShort));

  const auto expected = m_expected.find(statePath);
  if (expected != m_expected.end() && std::ranges::equal(expected->second, bytes)) return {};
  // The copy is read back into the memory of what was expected so far, and once it matches it is
  // what the editor expects from now on.
  std::vector<std::uint8_t> readBack;
  if (expected != m_expected.end()) {
    readBack = std::move(expected->second);
    m_expected.erase(expected);
  }
  fs::path made = copy(statePath, bytes, readBack);
  m_expected[statePath] = std::move(readBack);
  prune(statePath);
  return made;
}

fs::path StateBackups::copy(const fs::path& statePath, std::span<const std::uint8_t> bytes,
                            std::vector<std::uint8_t>& readBack) {
  const auto fail = [&](std::error_code code, std::string reason) {
    throw BackupError(statePath, m_folder, code, std::move(reason));
  };
  if (const std::error_code code = m_files->makeFolder(m_folder))
    fail(code, code.category() == backupCategory()
                   ? reasonText(code)
                   : "the backup folder could not be made (" + reasonText(code) + ")");

  const std::string stem =
      portableName(statePath) + " " + stamp(m_files->now()) + " " + pathHash(statePath);
  // Written under a name no listing takes for a backup, and renamed only once it is checked,
  // so a backup's name never holds a partial copy, even with two editors at work.
  fs::path partial;
  std::unique_ptr<OpenFile> file;
  for (int attempt = 0; !file; ++attempt) {
    partial = m_folder / fromUtf8(stem + "." + randomHex() + ".partial");
    const std::error_code code = m_files->createNew(partial, file);
    if (code == std::errc::file_exists && attempt < 16) continue;
    if (code) fail(code, "the backup could not be written (" + reasonText(code) + ")");
  }
  const auto discard = [&](std::error_code code, std::string reason) {
    file.reset();
    m_files->remove(partial);
    fail(code, std::move(reason));
  };
  const auto written = [](const std::error_code& code) {
    return "the backup could not be written (" + reasonText(code) + ")";
  };

  std::size_t put = 0;
  if (const std::error_code code = file->writeAt(0, bytes, put)) discard(code, written(code));
  if (const std::error_code code = file->flush()) discard(code, written(code));
  std::uint64_t length = 0;
  if (const std::error_code code = file->size(length)) discard(code, written(code));
  readBack.resize(bytes.size());
  std::size_t got = 0;
  if (const std::error_code code = file->readAt(0, readBack, got)) discard(code, written(code));
  if (length != bytes.size() || got != bytes.size() || !std::ranges::equal(readBack, bytes))
    discard(BackupErrc::CopyDiffers, reasonText(BackupErrc::CopyDiffers));
  if (const std::error_code code = file->close()) discard(code, written(code));

  // Up to a thousand backups of one state in one second; a name that is taken stays as it is.
  for (int clash = 1; clash <= 1000; ++clash) {
    fs::path target = m_folder / fromUtf8(backupFileName(stem, clash));
    const std::error_code code = m_files->renameNoReplace(partial, target);
    if (!code) return target;
    if (code != std::errc::file_exists) discard(code, written(code));
  }
  discard(BackupErrc::NoFreeName, reasonText(BackupErrc::NoFreeName));
  return {};
}

void StateBackups::prune(const fs::path& statePath) {
  // Newest first: the last is the first copy ever made, the state before the editor touched it.
  const std::vector<fs::path> backups = listBackups(m_folder, statePath, *m_files);
  if (backups.size() <= NewestBackupsKept + 1) return;
  for (std::size_t i = NewestBackupsKept; i + 1 < backups.size(); ++i) m_files->remove(backups[i]);
}

void StateBackups::saved(const fs::path& statePath, std::span<const std::uint8_t> fileBytes) {
  const auto expected = m_expected.find(statePath);
  if (expected == m_expected.end()) return;
  expected->second.assign(fileBytes.begin(), fileBytes.end());
}

void StateBackups::forget(const fs::path& statePath) { m_expected.erase(statePath); }

void StateBackups::forgetAll() { m_expected.clear(); }

}  // namespace varnok
