#include "backups.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <tuple>
#include <utility>

#include "backup_names.h"
#include "path_text.h"
#include "state_fingerprint.h"
#include "thousands.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

std::string tooLargeReason(std::uint64_t length) {
  return "the file is " + withThousands(length) + " bytes long, too large for a backup (at most " +
         withThousands(MaxBackupBytes) + " bytes)";
}

std::string writtenReason(const std::error_code& code) {
  return "the backup could not be written (" + reasonText(code) + ")";
}

std::string randomHex() {
  std::random_device device;
  char text[12];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
  return text;
}

// The state as the kernel opens it: `link/../x.gs0` is the x.gs0 beside the link's target, not
// the one beside the link, and its backups are that file's own.
fs::path resolved(const fs::path& statePath, BackupFiles& files) {
  fs::path real;
  if (files.resolve(statePath, real)) return statePath;
  return real;
}

struct FoundBackup {
  ParsedBackupName parsed;
  fs::path path;
};

// The backups of one state in the folder, newest first.
std::vector<FoundBackup> backupsIn(const std::vector<fs::path>& entries, const fs::path& folder,
                                   const BackupName& name) {
  std::vector<FoundBackup> found;
  for (const fs::path& entry : entries)
    if (const auto parsed = parseBackupName(utf8Text(entry), name))
      found.push_back({*parsed, folder / entry});
  // The first copy came before any other, whatever time a clock set back gave the later ones.
  std::sort(found.begin(), found.end(), [](const FoundBackup& a, const FoundBackup& b) {
    return std::tie(b.parsed.firstCopy, a.parsed.order) >
           std::tie(a.parsed.firstCopy, b.parsed.order);
  });
  return found;
}

// Keeps the first copy ever made of the state, the state before the editor touched it, the copy
// just made, and the newest others. Copies made before first copies were marked know theirs only
// by its time, as the oldest.
void prune(BackupFiles& files, const std::vector<FoundBackup>& before) {
  if (before.size() + 1 <= NewestBackupsKept + 1) return;
  const bool anyMarked =
      std::ranges::any_of(before, [](const FoundBackup& b) { return b.parsed.firstCopy; });
  std::size_t kept = 1;  // the copy just made
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool first = anyMarked ? before[i].parsed.firstCopy : i + 1 == before.size();
    if (first) continue;
    if (++kept > NewestBackupsKept) files.remove(before[i].path);
  }
}

}  // namespace

BackupError::BackupError(fs::path state, fs::path folder, std::error_code code, std::string reason)
    : std::runtime_error("No backup of \"" + utf8Text(state) + "\" could be made: " + reason + "."),
      m_state(std::move(state)),
      m_folder(std::move(folder)),
      m_code(code),
      m_reason(std::move(reason)) {}

std::vector<fs::path> listBackups(const fs::path& folder, const fs::path& statePath,
                                  BackupFiles& files) {
  std::vector<fs::path> entries;
  if (files.list(folder, entries)) return {};
  std::vector<fs::path> backups;
  for (FoundBackup& backup : backupsIn(entries, folder, BackupName::of(resolved(statePath, files))))
    backups.push_back(std::move(backup.path));
  return backups;
}

bool isFirstCopy(const fs::path& backup, const fs::path& statePath, BackupFiles& files) {
  const auto parsed =
      parseBackupName(utf8Text(backup.filename()), BackupName::of(resolved(statePath, files)));
  return parsed && parsed->firstCopy;
}

StateBackups::StateBackups(fs::path folder, BackupFiles& files)
    : m_folder(std::move(folder)), m_files(&files) {}

bool StateBackups::holdsWhatWasLeft(const fs::path& statePath,
                                    const std::optional<FileStamp>& now) const {
  const auto expected = m_expected.find(statePath);
  return now && now->length > ComparedWholeUpTo && expected != m_expected.end() &&
         expected->second.stamp == now;
}

fs::path StateBackups::beforeSave(const fs::path& statePath, std::uint64_t length,
                                  std::span<const std::uint8_t> bytes,
                                  const std::optional<FileStamp>& stamp) {
  // Whatever goes wrong, the next save must copy again: the state is no longer known.
  const auto fail = [&](std::error_code code, std::string reason) {
    m_expected.erase(statePath);
    throw BackupError(statePath, m_folder, code, std::move(reason));
  };
  if (length > MaxBackupBytes) fail(BackupErrc::StateTooLarge, tooLargeReason(length));
  if (bytes.size() != length)
    fail(BackupErrc::StateReadShort, reasonText(BackupErrc::StateReadShort));

  const auto expected = m_expected.find(statePath);
  if (expected != m_expected.end()) {
    const Expected& known = expected->second;
    if (known.stamp ? known.stamp == stamp : std::ranges::equal(known.bytes, bytes)) return {};
  }
  // The copy is read back into the memory of what was expected so far, and once it matches it is
  // what the editor expects from now on.
  std::vector<std::uint8_t> readBack;
  if (expected != m_expected.end()) {
    readBack = std::move(expected->second.bytes);
    m_expected.erase(expected);
  }
  fs::path made = copy(statePath, [&](OpenFile& file, const Discard& discard) {
    std::size_t put = 0;
    if (const std::error_code code = file.writeAt(0, bytes, put))
      discard(code, writtenReason(code));
    if (const std::error_code code = file.flush()) discard(code, writtenReason(code));
    std::uint64_t copyLength = 0;
    if (const std::error_code code = file.size(copyLength)) discard(code, writtenReason(code));
    readBack.resize(bytes.size());
    std::size_t got = 0;
    if (const std::error_code code = file.readAt(0, readBack, got))
      discard(code, writtenReason(code));
    if (copyLength != bytes.size() || got != bytes.size() || !std::ranges::equal(readBack, bytes))
      discard(BackupErrc::CopyDiffers, reasonText(BackupErrc::CopyDiffers));
  });
  if (length > ComparedWholeUpTo && stamp)
    m_expected[statePath] = {{}, stamp};
  else
    m_expected[statePath] = {std::move(readBack), std::nullopt};
  return made;
}

fs::path StateBackups::beforeSave(const fs::path& statePath, FileSystem& states,
                                  std::uint64_t length, const std::optional<FileStamp>& stamp,
                                  const StateFingerprint& seen) {
  m_expected.erase(statePath);
  if (length > MaxBackupBytes)
    throw BackupError(statePath, m_folder, BackupErrc::StateTooLarge, tooLargeReason(length));
  fs::path made = copy(statePath, [&](OpenFile& file, const Discard& discard) {
    std::unique_ptr<OpenFile> state;
    if (const std::error_code code = states.open(statePath, OpenMode::Read, state))
      discard(code, "the state could not be read for its backup (" + reasonText(code) + ")");
    std::uint64_t copied = 0;
    if (const std::error_code code = state->copyTo(file, length, copied))
      discard(code, writtenReason(code));
    if (const std::error_code code = file.flush()) discard(code, writtenReason(code));
    // The copy holds what the save read, and the state was not written while it was copied:
    // its stamp is as the save found it.
    const std::optional<StateFingerprint> copy = readFingerprint(file);
    FileStamp after;
    const bool stampKept = !stamp || (!state->stamp(after) && after == *stamp);
    if (copied != length || !copy || *copy != seen || !stampKept)
      discard(BackupErrc::CopyDiffers, reasonText(BackupErrc::CopyDiffers));
  });
  if (stamp) m_expected[statePath] = {{}, stamp};
  return made;
}

fs::path StateBackups::copy(const fs::path& statePath, const Fill& fill) {
  const auto fail = [&](std::error_code code, std::string reason) {
    throw BackupError(statePath, m_folder, code, std::move(reason));
  };
  if (const std::error_code code = m_files->makeFolder(m_folder))
    fail(code, code.category() == backupCategory()
                   ? reasonText(code)
                   : "the backup folder could not be made (" + reasonText(code) + ")");

  const BackupName name = BackupName::of(resolved(statePath, *m_files));
  // The folder as it was before this copy: what is pruned after it, whether this copy is the first
  // of its state, and what a copy that failed before left behind.
  std::vector<fs::path> entries;
  if (const std::error_code code = m_files->list(m_folder, entries))
    fail(code, "the backup folder could not be read (" + reasonText(code) + ")");
  std::vector<FoundBackup> backups = backupsIn(entries, m_folder, name);
  for (const fs::path& entry : entries)
    if (name.isPartial(utf8Text(entry))) m_files->remove(m_folder / entry);
  // Known by its name, not its time: a clock set back would make a later copy look older.
  const bool firstCopy = backups.empty();

  const std::string stem = name.stem(m_files->now());
  // Written under a name no listing takes for a backup, and renamed only once it is checked,
  // so a backup's name never holds a partial copy, even with two editors at work.
  fs::path partial;
  std::unique_ptr<OpenFile> file;
  for (int attempt = 0; !file; ++attempt) {
    partial = m_folder / fromUtf8Text(BackupName::partialName(stem, randomHex()));
    const std::error_code code = m_files->createNew(partial, file);
    if (code == std::errc::file_exists && attempt < 16) continue;
    if (code) fail(code, writtenReason(code));
  }
  const Discard discard = [&](std::error_code code, std::string reason) {
    file.reset();
    m_files->remove(partial);
    fail(code, std::move(reason));
  };

  fill(*file, discard);
  if (const std::error_code code = file->close()) discard(code, writtenReason(code));

  // Up to a thousand backups of one state in one second; a name that is taken stays as it is.
  for (int clash = 1; clash <= 1000; ++clash) {
    fs::path target = m_folder / fromUtf8Text(BackupName::fileName(stem, clash, firstCopy));
    const std::error_code code = m_files->renameNoReplace(partial, target);
    if (!code) {
      prune(*m_files, backups);
      return target;
    }
    if (code != std::errc::file_exists) discard(code, writtenReason(code));
  }
  discard(BackupErrc::NoFreeName, reasonText(BackupErrc::NoFreeName));
  return {};
}

void StateBackups::saved(const fs::path& statePath, std::span<const std::uint8_t> fileBytes,
                         const std::optional<FileStamp>& stamp) {
  const auto expected = m_expected.find(statePath);
  if (expected == m_expected.end()) return;
  if (stamp && stamp->length > ComparedWholeUpTo) {
    expected->second = {{}, stamp};
  } else if (!fileBytes.empty()) {
    // Into the memory already held: saves in a row ask the system for none.
    expected->second.bytes.assign(fileBytes.begin(), fileBytes.end());
    expected->second.stamp.reset();
  } else {
    m_expected.erase(expected);  // nothing known enough to spare the next save a copy
  }
}

void StateBackups::forget(const fs::path& statePath) { m_expected.erase(statePath); }

void StateBackups::forgetAll() { m_expected.clear(); }

}  // namespace varnok
