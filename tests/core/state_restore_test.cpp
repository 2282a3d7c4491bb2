/*
 * Puts a backup back over a changed state and checks what is on the disk afterwards, both when it
 * succeeds and when a step fails. The fixture writes a state, backs it up and then overwrites it
 * with later content, so each test begins with a backup that differs from the state. Faults come
 * from two scripted objects: files for the making of backups, and replace for the steps that put
 * the new file in place. Each test then looks at the state's bytes, and most also at the list of
 * backups or the folder beside the state.
 */
#include "savestate/state_restore.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/temp_state_file.h"
#include "savestate/backup_catalog.h"
#include "savestate/state_file.h"
#include "savestate/whole_state.h"
#include "support/backup_faults.h"
#include "support/replace_faults.h"

namespace varnok::testing {
namespace {

namespace fs = std::filesystem;
using Step = ReplaceStep;

constexpr std::size_t Length = 72'400;

// Sorted, because a directory iterator gives its entries in no fixed order. Only names are kept,
// so a stray file shows up as an extra entry.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(states);
    state = states / "varnok.gs0";
    writeAll(state, before);
    fs::permissions(state, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    perms = fs::status(state).permissions();  // as far as the system keeps them
    // Made while the state still holds the earlier bytes. Writing the later ones has to come after
    // this, or backup and state would be equal and a restore would prove nothing.
    backup = backUpBeforeSave(backups, state);
    backups.forgetAll();
    writeAll(state, now);
  }

  // Declared first because the paths below are built from it. Members are destroyed in reverse
  // order, so the folder goes last.
  TempFolder temp;
  ScriptedFiles files;
  fs::path states = temp.path() / "states";
  fs::path state;
  fs::path backup;
  StateBackups backups{temp.path() / "backups", files};
  FailingReplace replace;
  fs::perms perms = fs::perms::none;
  Bytes before = stateBytes(Length, 7);
  // With ten bytes more, a restore that only overwrote the beginning would leave a tail, and the
  // state would not equal the earlier bytes.
  Bytes now = stateBytes(Length + 10, 8);  // the emulator's later state is longer
};

TEST_F(Restore, PutsTheBackupBackWholeAndKeepsTheStateAsItWas) {
  // Moves the scripted clock on, so the backup the restore makes is later than the fixture's. The
  // list below expects the newer one first.
  files.time.minute += 1;
  const RestoreResult result = restoreState(state, backup, backups, systemFileSystem(), replace);
  EXPECT_EQ(readAll(state), before);
  EXPECT_EQ(result.bytes, before);
  ASSERT_FALSE(result.earlierState.empty());
  EXPECT_EQ(readAll(result.earlierState), now);
  EXPECT_EQ(listBackups(backups.folder(), state),
            (std::vector<fs::path>{result.earlierState, backup}));
  EXPECT_EQ(entries(states), std::vector<fs::path>{"varnok.gs0"});
  EXPECT_EQ(fs::status(state).permissions(), perms);
}

class RestoreFailure : public Restore, public ::testing::WithParamInterface<Step> {};

// Up to the rename nothing of the state changes, and the new file goes; the state as it was is
// in a backup by then.
TEST_P(RestoreFailure, LeavesTheStateAsItWasAndNoFileBesideIt) {
  replace.failAt = GetParam();
  try {
    restoreState(state, backup, backups, systemFileSystem(), replace);
    // Reached only if nothing was thrown; without it a restore that ignored the fault would go
    // unnoticed here.
    FAIL() << "the restore went through";
  } catch (const RestoreError& error) {
    EXPECT_FALSE(error.stateReplaced());
    EXPECT_NE(error.reason().find("was not changed"), std::string::npos) << error.reason();
  }
  EXPECT_EQ(readAll(state), now);
  EXPECT_EQ(entries(states), std::vector<fs::path>{"varnok.gs0"});
}

// FlushFolder is absent because it comes after the rename, when the state is already replaced; it
// has its own test below.
INSTANTIATE_TEST_SUITE_P(EachStepOfTheNewFile, RestoreFailure,
                         ::testing::Values(Step::Inspect, Step::CreateNew, Step::Write, Step::Flush,
                                           Step::ReadBack, Step::Differs, Step::Close,
                                           Step::Replace));

TEST_F(Restore, NoBackupOfTheStateWritesNothing) {
  // Only the making of the backup fails; replace has no fault set, so the state stays unchanged
  // only if the restore stops before using it.
  files.diskFull = true;
  try {
    restoreState(state, backup, backups, systemFileSystem(), replace);
    FAIL() << "the restore went through without a backup";
  } catch (const RestoreError& error) {
    EXPECT_NE(error.reason().find("no backup of the state as it is"), std::string::npos);
  }
  EXPECT_EQ(readAll(state), now);
  EXPECT_EQ(listBackups(backups.folder(), state), std::vector<fs::path>{backup});
  EXPECT_EQ(entries(states), std::vector<fs::path>{"varnok.gs0"});
}

// Once the file is renamed over the state, only the folder's flush is left to fail.
TEST_F(Restore, AFolderThatCannotBeFlushedIsSaidOfAStateAlreadyPutBack) {
  replace.failAt = Step::FlushFolder;
  try {
    restoreState(state, backup, backups, systemFileSystem(), replace);
    FAIL() << "the restore went through";
  } catch (const RestoreError& error) {
    EXPECT_TRUE(error.stateReplaced());
  }
  EXPECT_EQ(readAll(state), before);
}

// A backup is read with a load's checks: what is no state of this layout is not put back.
TEST_F(Restore, ABackupThatIsNoStateOrIsMissingIsRefused) {
  const fs::path zip = temp.file("varnok.gs0 2026-12-24 19-30-05 +0100 000000.bak",
                                 Bytes{'P', 'K', 3, 4, 0, 0, 0, 0});
  // One byte short of the end of the party block, the nearest length that has to be refused.
  const fs::path shortOne = temp.file("short.bak", stateBytes(PartyBlockEnd - 1, 3));
  for (const fs::path& bad : {zip, shortOne, temp.path() / "missing.bak"}) {
    EXPECT_THROW(restoreState(state, bad, backups, systemFileSystem(), replace), RestoreError)
        << bad;
    EXPECT_EQ(readAll(state), now);
  }
  // A refused restore adds no backup of the present state: only the fixture's is listed.
  EXPECT_EQ(listBackups(backups.folder(), state), std::vector<fs::path>{backup});
}

TEST_F(Restore, TheCatalogKnowsTheStatesOwnBackupsOnly) {
  const std::vector<BackupEntry> catalog = catalogBackups(backups.folder(), state);
  // Fatal, because the lines below index the first entry.
  ASSERT_EQ(catalog.size(), 1u);
  EXPECT_EQ(catalog[0].path, backup);
  EXPECT_TRUE(catalog[0].firstCopy);
  // The size of the backup itself, not that of the present state, which is ten bytes longer.
  EXPECT_EQ(catalog[0].size, Length);
  EXPECT_TRUE(isBackupOf(backup, backups.folder(), state));
  const fs::path other = temp.file("other.gs0", stateBytes(Length, 9));
  // The same backup and folder with another state: being in the backup folder is not enough to
  // belong to it.
  EXPECT_FALSE(isBackupOf(backup, backups.folder(), other));
  EXPECT_FALSE(isBackupOf(temp.path() / "nothing.bak", backups.folder(), state));

  const WholeState read = readWholeState(backup);
  EXPECT_EQ(read.bytes, before);
  EXPECT_EQ(read.money, moneyOf(before));
}

}  // namespace
}  // namespace varnok::testing
