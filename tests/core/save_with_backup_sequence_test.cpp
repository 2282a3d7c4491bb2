// The save with its backup, through both seams at once: at every call either seam makes, a fault
// there, or another program writing the state just before it. Each run is checked against what a
// player must be able to rely on: the edits stay, a change of another program that the save could
// have seen is asked about, and the backups hold true copies of what the file held.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "savestate/state_saving.h"
#include "support/state_bytes.h"

namespace varnok {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::stateBytes;

constexpr std::size_t StateLength = 72'400;
const fs::path StatePath = "/games/state.gs0";
const fs::path Folder = "/data/backups";

enum class Foreign { None, Party, OutsideTheParty, Grows };

std::string describe(Foreign foreign) {
  constexpr std::array<const char*, 4> names{"nothing", "its party", "a byte outside the party",
                                             "a longer state"};
  return names[static_cast<std::size_t>(foreign)];
}

std::error_code io() { return std::make_error_code(std::errc::io_error); }

// Every call of both seams, counted from 1 over a whole run: the planned fault and the other
// program's write each land at one of them, and the contents the state held are kept in order.
struct World {
  Bytes state;
  std::map<fs::path, Bytes> folder;
  bool folderMade = false;

  int calls = 0;
  int faultAt = 0;
  int foreignAt = 0;
  Foreign foreign = Foreign::None;

  std::vector<Bytes> contents;  // every content the state held, in order
  int firstWrite = 0;           // the call of the editor's first write into the state, or 0
  int lastStateRead = 0;        // the call of the latest read of the state
  int lastPartyRead = 0;        // the same, of a read that took the party block
  int lastReadBeforeWrite = 0;  // as it was at the editor's first write: of the state's end for
                                // a longer state, of the party for a change of the party
  int foreignLanded = 0;        // the call before which the other program wrote, or 0

  // Called at the start of every call; true when this call is to fail.
  bool call() {
    ++calls;
    if (calls == foreignAt && foreign != Foreign::None) writeAsAnotherProgram();
    return calls == faultAt;
  }

  void writeAsAnotherProgram() {
    switch (foreign) {
      case Foreign::None:
        return;
      case Foreign::Party:
        state[PartyBlockOffset + 9 * RecordSize] ^= 0xA5;
        break;
      case Foreign::OutsideTheParty:
        state[100] ^= 0xA5;
        break;
      case Foreign::Grows:
        state.resize(state.size() + 512, 0x77);
        break;
    }
    foreignLanded = calls;
    contents.push_back(state);
  }

  bool heldOnce(const Bytes& bytes) const {
    return std::find(contents.begin(), contents.end(), bytes) != contents.end();
  }
};

class StateFile final : public OpenFile {
 public:
  explicit StateFile(World& world) : m_world(world) {}
  std::error_code size(std::uint64_t& length) override {
    if (m_world.call()) return io();
    length = m_world.state.size();
    return {};
  }
  std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                         std::size_t& got) override {
    got = 0;
    if (m_world.call()) return io();
    m_world.lastStateRead = m_world.calls;
    if (offset < PartyBlockEnd && offset + buffer.size() > PartyBlockOffset)
      m_world.lastPartyRead = m_world.calls;
    const Bytes& bytes = m_world.state;
    got = offset < bytes.size() ? std::min(buffer.size(), bytes.size() - offset) : 0;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), got, buffer.begin());
    return {};
  }
  std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                          std::size_t& written) override {
    written = 0;
    if (m_world.call()) return io();
    EXPECT_LE(offset + data.size(), m_world.state.size()) << "a write lengthens the state";
    if (m_world.firstWrite == 0) {
      m_world.firstWrite = m_world.calls;
      m_world.lastReadBeforeWrite =
          m_world.foreign == Foreign::Party ? m_world.lastPartyRead : m_world.lastStateRead;
    }
    std::copy(data.begin(), data.end(),
              m_world.state.begin() + static_cast<std::ptrdiff_t>(offset));
    written = data.size();
    m_world.contents.push_back(m_world.state);
    return {};
  }
  std::error_code flush() override { return m_world.call() ? io() : std::error_code{}; }
  std::error_code close() override { return m_world.call() ? io() : std::error_code{}; }

 private:
  World& m_world;
};

class StateFiles final : public FileSystem {
 public:
  explicit StateFiles(World& world) : m_world(world) {}
  std::error_code open(const fs::path& path, OpenMode, std::unique_ptr<OpenFile>& file) override {
    EXPECT_EQ(path, StatePath);
    if (m_world.call()) return io();
    file = std::make_unique<StateFile>(m_world);
    return {};
  }

 private:
  World& m_world;
};

// The backup folder in memory; every name it is given must lie in it.
class FolderFiles final : public BackupFiles {
 public:
  explicit FolderFiles(World& world) : m_world(world) {}
  LocalTime now() override { return {2026, 12, 24, 19, 30, 5, 60}; }
  std::error_code makeFolder(const fs::path& folder) override {
    EXPECT_EQ(folder, Folder);
    if (m_world.call()) return io();
    m_world.folderMade = true;
    return {};
  }
  std::error_code createNew(const fs::path& path, std::unique_ptr<OpenFile>& file) override {
    inFolder(path);
    if (m_world.call()) return io();
    if (m_world.folder.contains(path)) return std::make_error_code(std::errc::file_exists);
    m_world.folder[path];
    file = std::make_unique<Copy>(m_world, path);
    return {};
  }
  std::error_code renameNoReplace(const fs::path& from, const fs::path& to) override {
    inFolder(from);
    inFolder(to);
    if (m_world.call()) return io();
    if (m_world.folder.contains(to)) return std::make_error_code(std::errc::file_exists);
    auto node = m_world.folder.extract(from);
    if (node.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    node.key() = to;
    m_world.folder.insert(std::move(node));
    return {};
  }
  std::error_code remove(const fs::path& path) override {
    inFolder(path);
    if (m_world.call()) return io();
    m_world.folder.erase(path);
    return {};
  }
  std::error_code resolve(const fs::path& path, fs::path& resolved) override {
    resolved = path;
    return {};
  }
  std::error_code list(const fs::path& folder, std::vector<fs::path>& names) override {
    EXPECT_EQ(folder, Folder);
    names.clear();
    if (m_world.call()) return io();
    for (const auto& [path, bytes] : m_world.folder) names.push_back(path.filename());
    return {};
  }

 private:
  static void inFolder(const fs::path& path) {
    EXPECT_EQ(path.parent_path(), Folder) << "a backup's file outside the folder: " << path;
  }

  class Copy final : public OpenFile {
   public:
    Copy(World& world, fs::path path) : m_world(world), m_path(std::move(path)) {}
    std::error_code size(std::uint64_t& length) override {
      if (m_world.call()) return io();
      length = bytes().size();
      return {};
    }
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      got = 0;
      if (m_world.call()) return io();
      const Bytes& copy = bytes();
      got = offset < copy.size() ? std::min(buffer.size(), copy.size() - offset) : 0;
      std::copy_n(copy.begin() + static_cast<std::ptrdiff_t>(offset), got, buffer.begin());
      return {};
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      written = 0;
      if (m_world.call()) return io();
      Bytes& copy = bytes();
      copy.resize(std::max<std::size_t>(copy.size(), offset + data.size()));
      std::copy(data.begin(), data.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
      written = data.size();
      return {};
    }
    std::error_code flush() override { return m_world.call() ? io() : std::error_code{}; }
    std::error_code close() override { return m_world.call() ? io() : std::error_code{}; }

   private:
    Bytes& bytes() { return m_world.folder[m_path]; }
    World& m_world;
    fs::path m_path;
  };

  World& m_world;
};

class Player final : public SaveHost {
 public:
  bool money = false;
  bool savesWithoutBackup = false;
  int asked = 0;
  bool moneySwitchOn() const override { return money; }
  bool saveWithoutBackup(const BackupError&) override {
    ++asked;
    return savesWithoutBackup;
  }
};

struct SaveRun {
  int faultAt;
  int foreignAt;
  Foreign foreign;
  bool money;
  bool savesWithoutBackup;

  std::string where() const {
    std::ostringstream text;
    text << "fault at call " << faultAt << ", " << describe(foreign) << " before call " << foreignAt
         << (money ? ", money on" : "") << (savesWithoutBackup ? ", saves without a backup" : "");
    return text.str();
  }
};

// The first save of a run, then the saves the window makes until one goes through: refused
// when another program changed the party, then overwritten as the player asks. Returns the
// number of calls the first save made, and whether the player was asked about a backup.
std::pair<int, bool> check(const SaveRun& run) {
  static const Bytes original = stateBytes(StateLength, 7);
  World world;
  world.state = original;
  world.contents.push_back(world.state);
  StateFiles files(world);
  FolderFiles folderFiles(world);
  StateBackups backups(Folder, folderFiles);
  StateSaving saving(backups);
  Player player;
  player.money = run.money;
  player.savesWithoutBackup = run.savesWithoutBackup;

  EditorState state;
  LoadState(state, StatePath, player, files);
  state.Party[1].Level ^= 0x5A;
  state.Party[30].Ailments ^= 0x5A;
  const PartyBlock edits = state.Party;
  const std::string where = run.where();

  const int loaded = world.calls;
  world.faultAt = world.calls + run.faultAt;
  world.foreignAt = world.calls + run.foreignAt;
  world.foreign = run.foreign;
  std::optional<std::error_code> firstFailure;
  try {
    saving.save(state, StatePath, IfChangedOnDisk::Refuse, player, files);
  } catch (const StateFileError& error) {
    firstFailure = error.code();
  }
  EXPECT_EQ(state.Party, edits) << where << ": the edits were lost";
  const int firstSaveEnds = world.calls;
  const bool askedInFirstSave = player.asked > 0;
  const int firstSaveWrote = world.firstWrite;

  // A change of another program's party that came before the save's last look at the file is
  // never written over unasked.
  const bool partyChangeSeeable =
      run.foreign == Foreign::Party && world.foreignLanded != 0 &&
      world.foreignLanded <= firstSaveEnds &&
      (firstSaveWrote == 0 || world.foreignLanded <= world.lastReadBeforeWrite);
  if (partyChangeSeeable && firstSaveWrote != 0) {
    ADD_FAILURE() << where << ": another program's party was written over without a question";
  }

  // The saves that follow, with no fault left.
  world.faultAt = 0;
  bool saved = false;
  for (int attempt = 0; attempt < 4 && !saved; ++attempt) {
    const IfChangedOnDisk ifChanged =
        attempt == 0 ? IfChangedOnDisk::Refuse : IfChangedOnDisk::Overwrite;
    try {
      saved = saving.save(state, StatePath, ifChanged, player, files).outcome == SaveOutcome::Saved;
    } catch (const StateFileError& error) {
      // The other program's write may land inside one of these saves too.
      EXPECT_TRUE(error.code() == StateFileErrc::ChangedOnDisk ||
                  error.code() == StateFileErrc::WrittenDuringSave)
          << where << ": a save with no fault failed: " << error.what();
    }
    if (!saved && player.savesWithoutBackup == false && player.asked > 0) break;
  }
  EXPECT_EQ(state.Party, edits) << where << ": the edits were lost";
  const PartyBlockBytes wanted = encodePartyBlock(edits);
  // Unless the other program wrote after the save's read-back, its last look.
  if (saved && world.foreignLanded <= world.lastStateRead) {
    EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(),
                           world.state.begin() + static_cast<std::ptrdiff_t>(PartyBlockOffset)))
        << where << ": a save reported as done left other bytes";
  }

  // Every copy is a content the state really held, and nothing but copies is left.
  for (const auto& [path, bytes] : world.folder) {
    EXPECT_TRUE(path.filename().string().ends_with(".bak")) << where << ": left " << path;
    EXPECT_TRUE(world.heldOnce(bytes)) << where << ": " << path << " is no content the state held";
  }
  // The editor never wrote over a state it holds no copy of, unless the player said so: the
  // copy is of the state as it was just before the editor's first write, or, where the other
  // program's write could not be seen, as it was before that write.
  if (world.firstWrite != 0 && !(run.savesWithoutBackup && player.asked > 0)) {
    // contents[1] is the other program's, when it wrote before the editor did.
    const bool foreignFirst = world.foreignLanded != 0 && world.foreignLanded < world.firstWrite;
    const std::size_t before = foreignFirst ? 1 : 0;
    std::vector<Bytes> acceptable{world.contents[before]};
    // The look after the copy compares the length, the first bytes and the party through the
    // money: a change elsewhere alone leaves the copy as it was, the file before the save.
    const bool unseen =
        world.foreignLanded > world.lastReadBeforeWrite || run.foreign == Foreign::OutsideTheParty;
    if (foreignFirst && unseen) acceptable.push_back(world.contents[before - 1]);
    const bool copied = std::ranges::any_of(world.folder, [&](const auto& entry) {
      return std::ranges::find(acceptable, entry.second) != acceptable.end();
    });
    EXPECT_TRUE(copied) << where << ": no copy of the state as it was before the first write";
  }
  return {firstSaveEnds - loaded, askedInFirstSave};
}

TEST(SaveWithBackupSequences, EveryFaultAndForeignWriteAtEveryCallKeepsEditsAndTrueCopies) {
  // Faults reach every call of the first save; the other program's write one call further, into
  // the saves after it.
  const int calls = check({0, 0, Foreign::None, true, false}).first;
  for (const bool money : {false, true})
    for (const Foreign foreign :
         {Foreign::None, Foreign::Party, Foreign::OutsideTheParty, Foreign::Grows})
      for (int foreignAt = 1; foreignAt <= (foreign == Foreign::None ? 1 : calls + 1); ++foreignAt)
        for (int faultAt = 0; faultAt <= calls; ++faultAt)
          for (const bool savesWithoutBackup : {false, true}) {
            const SaveRun run{faultAt, foreignAt, foreign, money, savesWithoutBackup};
            const bool asked = check(run).second;
            if (::testing::Test::HasFailure()) {
              FAIL() << "stopped at the first run that failed: " << run.where();
            }
            if (!asked) break;  // the answer matters only where the question comes
          }
  EXPECT_GT(calls, 20);
}

}  // namespace
}  // namespace varnok
