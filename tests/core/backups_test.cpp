#include "savestate/backups.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/temp_state_file.h"
#include "savestate/state_file.h"
#include "savestate/state_layout.h"
#include "savestate/state_saving.h"
#include "support/backup_faults.h"
#include "support/counted_reads.h"
#include "support/forwarding_file.h"

namespace varnok::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t StateBytes = 72'400;

class MoneyOn final : public StateFileHost {
 public:
  bool moneySwitchOn() const override { return true; }
};

// The first bytes of a file and its length: a state too large for a backup is not read whole.
std::pair<Bytes, std::uintmax_t> headOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes head(StateBytes);
  // A file shorter than the buffer makes the read fail, but gcount still tells how many bytes
  // arrived, and the resize drops the zeros behind them.
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return {head, fs::file_size(path)};
}

// Every file in the folder, backups and anything else.
std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code code;
  for (fs::directory_iterator it(folder, code); !code && it != fs::directory_iterator(); ++it)
    names.push_back(it->path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Backups : public ::testing::Test {
 protected:
  // The clock m minutes after 02:00 UTC on Christmas Day.
  void minutesOn(int m) { files.time = {2026, 12, 25, 2 + m / 60, m % 60, 0, 0}; }

  // The order of these members matters: folder is built from temp, and backups from folder and
  // files. The folder is not created here, so a test's first copy may have to make it.
  TempFolder temp;
  ScriptedFiles files;
  ShortReads states;
  fs::path folder = temp.path() / "data" / "backups";
  StateBackups backups{folder, files};

  // Gives the path of the new copy, or an empty path where none was needed; a copy that cannot be
  // made throws BackupError.
  fs::path backUp(const fs::path& path) { return backUpBeforeSave(backups, path, states); }
};

TEST_F(Backups, FirstSaveCopiesTheStateAsItWasAndLaterSavesOnlyWhatTheEditorDidNotWrite) {
  const Bytes original = stateBytes(StateBytes, 1);
  const fs::path path = temp.file("party.gs0", original);
  EditorState state;
  LoadState(state, path);
  state.Party[3].Level = static_cast<std::uint8_t>(state.Party[3].Level ^ 0x40);

  const fs::path first = backUp(path);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.parent_path(), folder);
  EXPECT_EQ(first.filename().string().substr(0, 36), "party.gs0 2026-12-24 19-30-05 +0100 ");
  EXPECT_EQ(readAll(first), original);
  SaveState(state, path);
  backups.saved(path, readAll(path));

  // The editor's own saves, with the money switch off and on, leave bytes it expects.
  state.Party[4].Level = static_cast<std::uint8_t>(state.Party[4].Level ^ 0x40);
  EXPECT_EQ(backUp(path), fs::path());
  MoneyOn money;
  SaveState(state, path, IfChangedOnDisk::Refuse, money);
  backups.saved(path, readAll(path));
  EXPECT_EQ(backUp(path), fs::path());
  EXPECT_EQ(entries(folder).size(), 1u);

  // The emulator saves over the state: the next save copies it first.
  Bytes emulatorSaved = readAll(path);
  emulatorSaved[100] ^= 0xFF;
  writeAll(path, emulatorSaved);
  minutesOn(0);
  const fs::path second = backUp(path);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(readAll(second), emulatorSaved);
  EXPECT_EQ(readAll(first), original);
  EXPECT_EQ(listBackups(folder, path, files), (std::vector<fs::path>{second, first}));
}

// The copy is made from the save's own read: that read must be the whole state as it was, and
// what the save tells after its write must be what the state then holds, money and all.
TEST_F(Backups, ASavesReadIsTheWholeStateAndAfterItsWriteWhatTheStateHolds) {
  MoneyOn money;
  for (StateFileHost* host : {&quietHost(), static_cast<StateFileHost*>(&money)}) {
    const Bytes original = stateBytes(StateBytes, 11);
    const fs::path path = temp.file("slot.gs0", original);
    EditorState state;
    LoadState(state, path);
    state.Party[5].Level = static_cast<std::uint8_t>(state.Party[5].Level ^ 0x21);
    StateSave save(state, path, IfChangedOnDisk::Refuse, *host, systemFileSystem(), MaxBackupBytes);
    EXPECT_EQ(save.fileLength(), original.size());
    EXPECT_TRUE(std::ranges::equal(save.fileBytes(), original));
    save.write();
    const Bytes saved = readAll(path);
    EXPECT_NE(saved, original);
    EXPECT_TRUE(std::ranges::equal(save.fileBytes(), saved));
  }
  // A file longer than a backup may be is read only through the bytes the save needs.
  const fs::path large = temp.file("large.gs0", stateBytes(StateBytes, 12));
  fs::resize_file(large, MaxBackupBytes + 1);
  EditorState state;
  LoadState(state, large);
  const StateSave save(state, large, IfChangedOnDisk::Refuse, quietHost(), systemFileSystem(),
                       MaxBackupBytes);
  EXPECT_EQ(save.fileLength(), MaxBackupBytes + 1);
  EXPECT_EQ(save.fileBytes().size(), MoneyEnd);
}

TEST_F(Backups, KeepsTheFirstCopyAndTheTwentyNewestOfThatStateOnly) {
  const fs::path a = temp.file("a.gs0", stateBytes(StateBytes, 2));
  const fs::path b = temp.file("b.gs0", stateBytes(StateBytes, 3));
  fs::create_directories(folder);
  writeAll(folder / "notes.txt", {1, 2, 3});
  minutesOn(0);
  // Made at 02:00 UTC, before all of a's copies but the first. Were the limit counted over the
  // folder and not for each state, this copy would be dropped before made[1].
  const fs::path onlyOfB = backUp(b);

  // The first copy's name reads later than every other one's, but its moment is the earliest:
  // ten in the morning in Tokyo is one at night in UTC.
  std::vector<fs::path> made;
  files.time = {2026, 12, 25, 10, 0, 0, 9 * 60};
  made.push_back(backUp(a));
  for (int copy = 1; copy < 22; ++copy) {
    // The bytes of a stay the same between rounds, so without this backUp would make no copy and
    // return an empty path.
    backups.forget(a);
    minutesOn(copy);
    made.push_back(backUp(a));
  }

  // Of 22 copies 21 may stay. Walking back and stopping two short of the end gives made[21] to
  // made[2], twenty paths; made[0] then goes last as the oldest, which leaves out made[1].
  std::vector<fs::path> kept(made.rbegin(), made.rend() - 2);
  kept.push_back(made[0]);
  EXPECT_EQ(listBackups(folder, a, files), kept);
  EXPECT_FALSE(fs::exists(made[1]));
  EXPECT_EQ(listBackups(folder, b, files), std::vector<fs::path>{onlyOfB});
  EXPECT_EQ(readAll(folder / "notes.txt"), (Bytes{1, 2, 3}));
}

TEST_F(Backups, CopiesInOneSecondAndANameAlreadyTakenKeepApart) {
  const Bytes bytes = stateBytes(StateBytes, 4);
  const fs::path path = temp.file("slot.gs0", bytes);
  const fs::path first = backUp(path);
  EXPECT_TRUE(first.string().ends_with(" first.bak")) << first;
  backups.forget(path);
  const fs::path second = backUp(path);
  const std::string stem =
      first.filename().string().substr(0, first.filename().string().size() - 10);
  EXPECT_EQ(second.filename(), stem + ".bak");

  // Another program's file under the next name, and a link under the one after, stay as they
  // are: the copy takes the first name that is free.
  const fs::path taken = folder / (stem + "-2.bak");
  writeAll(taken, {9, 9});
  std::error_code noLinks;
  fs::create_symlink(temp.path() / "elsewhere", folder / (stem + "-3.bak"), noLinks);
  backups.forget(path);
  const fs::path third = backUp(path);
  EXPECT_TRUE(third.string().ends_with(noLinks ? "-3.bak" : "-4.bak")) << third;
  EXPECT_EQ(readAll(taken), (Bytes{9, 9}));
  EXPECT_FALSE(fs::exists(temp.path() / "elsewhere"));
  for (const fs::path& copy : {first, second, third}) EXPECT_EQ(readAll(copy), bytes);
  // Whatever else bears a backup's name is taken for one, and never removed early: it is old.
  const std::vector<fs::path> listed = listBackups(folder, path, files);
  EXPECT_EQ(listed.size(), noLinks ? 4u : 5u);
  EXPECT_EQ(listed.back(), first);
}

// Both copies share a file name and a moment. A number at the end would part them on disk, but
// listing must also tell whose copy is whose, so the name has to depend on the state's folder.
TEST_F(Backups, StatesOfOneNameInTwoFoldersKeepApart) {
  fs::create_directories(temp.path() / "x");
  fs::create_directories(temp.path() / "y");
  const fs::path x = temp.file("x/slot.gs0", stateBytes(StateBytes, 5));
  const fs::path y = temp.file("y/slot.gs0", stateBytes(StateBytes, 6));
  const fs::path ofX = backUp(x);
  const fs::path ofY = backUp(y);
  EXPECT_NE(ofX, ofY);
  EXPECT_EQ(listBackups(folder, x, files), std::vector<fs::path>{ofX});
  EXPECT_EQ(listBackups(folder, y, files), std::vector<fs::path>{ofY});
  EXPECT_EQ(readAll(ofX), readAll(x));
  EXPECT_EQ(readAll(ofY), readAll(y));
}

TEST_F(Backups, AFolderReachedThroughALinkIsFollowed) {
  fs::create_directories(temp.path() / "moved");
  fs::create_directories(folder.parent_path());
  std::error_code code;
  fs::create_directory_symlink(temp.path() / "moved", folder, code);
  if (code) GTEST_SKIP() << "this system makes no links: " << code.message();
  const fs::path path = temp.file("slot.gs0", stateBytes(StateBytes, 7));
  const fs::path copy = backUp(path);
  EXPECT_EQ(readAll(temp.path() / "moved" / copy.filename()), readAll(path));
}

// One row of the fault table. The name becomes part of the test's name, so it is kept to letters.
// arrange puts the fault in place and returns false where the system cannot provide it, which
// skips the test.
struct Fault {
  const char* name;
  std::function<bool(Backups&, const fs::path& folder, const fs::path& state)> arrange;
  std::error_code code;
  const char* reasonHas;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// The rows' lambdas are not members and cannot reach the protected fields of Backups. The using
// lines make two of them public here, and the lambdas cast to this class, which holds because the
// suite's tests are built from it.
class BackupFault : public Backups, public ::testing::WithParamInterface<Fault> {
 public:
  using Backups::files;
  using Backups::states;
};

TEST_P(BackupFault, IsReportedWithItsReasonAndLeavesNoCopyAndTheStateAsItWas) {
  const Bytes bytes = stateBytes(StateBytes, 8);
  const fs::path path = temp.file("slot.gs0", bytes);
  if (!GetParam().arrange(*this, folder, path)) GTEST_SKIP() << "this system makes no links";
  // Taken after arrange, since one row lengthens the state itself, and through headOf because that
  // state is then over 64 MiB.
  const auto before = headOf(path);
  try {
    backUp(path);
    ADD_FAILURE() << "a copy was reported as made";
  } catch (const BackupError& error) {
    EXPECT_EQ(error.code(), GetParam().code) << error.code().message();
    EXPECT_NE(error.reason().find(GetParam().reasonHas), std::string::npos) << error.reason();
    EXPECT_EQ(error.state(), path);
  }
  EXPECT_EQ(headOf(path), before);
  // Some rows leave a file, a dead link or nothing where the folder should be, so there is nothing
  // to list. If the folder exists it must be empty: a half-written file under another name would
  // fail this too.
  if (fs::is_directory(folder)) {
    EXPECT_EQ(entries(folder), std::vector<fs::path>{});
  }
}

// Two error_codes are equal only if the category matches as well as the value, so the reported
// error must carry the generic category.
std::error_code full() { return std::make_error_code(std::errc::no_space_on_device); }

INSTANTIATE_TEST_SUITE_P(
    Backups, BackupFault,
    ::testing::Values(
        Fault{"AFileWhereTheFolderShouldBe",
              [](Backups&, const fs::path& folder, const fs::path&) {
                fs::create_directories(folder.parent_path());
                writeAll(folder, {1});
                return true;
              },
              BackupErrc::FolderIsAFile, "a file stands where the backup folder"},
        Fault{"AFileWhereAFolderAboveItShouldBe",
              [](Backups&, const fs::path& folder, const fs::path&) {
                writeAll(folder.parent_path(), {1});
                return true;
              },
              BackupErrc::FolderIsAFile, "or a folder above it"},
        Fault{"ALinkToNowhereWhereTheFolderShouldBe",
              [](Backups&, const fs::path& folder, const fs::path&) {
                fs::create_directories(folder.parent_path());
                std::error_code code;
                fs::create_directory_symlink(folder.parent_path() / "gone", folder, code);
                return !code;
              },
              BackupErrc::FolderLinkLeadsNowhere, "leads nowhere"},
        Fault{"AFullDisk",
              [](Backups& test, const fs::path&, const fs::path&) {
                static_cast<BackupFault&>(test).files.diskFull = true;
                return true;
              },
              full(), "the backup could not be written"},
        Fault{"ACopyThatReadsBackDifferent",
              [](Backups& test, const fs::path&, const fs::path&) {
                static_cast<BackupFault&>(test).files.readBackDiffers = true;
                return true;
              },
              BackupErrc::CopyDiffers, "does not match"},
        Fault{"ARenameThatFails",
              [](Backups& test, const fs::path&, const fs::path&) {
                static_cast<BackupFault&>(test).files.renameFails = true;
                return true;
              },
              std::make_error_code(std::errc::io_error), "the backup could not be written"},
        Fault{"AStateThatCannotBeReadWhole",
              [](Backups& test, const fs::path&, const fs::path&) {
                static_cast<BackupFault&>(test).states.shortRead = true;
                return true;
              },
              BackupErrc::StateReadShort, "could not be read whole"},
        Fault{"AStateTooLargeForABackup",
              [](Backups&, const fs::path&, const fs::path& state) {
                fs::resize_file(state, MaxBackupBytes + 1);
                return true;
              },
              BackupErrc::StateTooLarge, "67,108,865 bytes long, too large for a backup"}),
    [](const ::testing::TestParamInfo<Fault>& param) { return param.param.name; });

// A failed copy must not count as made. Were the changed bytes remembered before their copy was
// finished, the last backUp would find nothing new and return an empty path.
TEST_F(Backups, AFailedCopyIsMadeByTheNextSaveOnceTheFaultIsGone) {
  const fs::path path = temp.file("slot.gs0", stateBytes(StateBytes, 9));
  ASSERT_FALSE(backUp(path).empty());
  files.diskFull = true;
  Bytes changed = readAll(path);
  changed[100] ^= 1;
  writeAll(path, changed);
  EXPECT_THROW(backUp(path), BackupError);
  files.diskFull = false;
  minutesOn(0);
  const fs::path copy = backUp(path);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(readAll(copy), changed);
}

TEST_F(Backups, ListsNothingForAStateNeverSavedOrAFolderNeverMade) {
  const fs::path path = temp.file("slot.gs0", randomBytes(16, 10));
  EXPECT_EQ(listBackups(folder, path, files), std::vector<fs::path>{});
  fs::create_directories(folder);
  // Both names come close to a backup's but differ in the part after the offset: one has letters
  // that do not belong to this state, the other has nothing there.
  writeAll(folder / "slot.gs0 2026-12-24 19-30-05 +0100 zzzzzz.bak", {1});
  writeAll(folder / "slot.gs0 2026-12-24 19-30-05 +0100.bak", {1});
  EXPECT_EQ(listBackups(folder, path, files), std::vector<fs::path>{});
}

// The first copy is known by its mark, whatever the clock said when the later copies were made.
TEST_F(Backups, AClockSetBackNeverMakesTheFirstCopyBePruned) {
  const Bytes original = stateBytes(StateBytes, 13);
  const fs::path path = temp.file("slot.gs0", original);
  minutesOn(600);
  const fs::path first = backUp(path);
  EXPECT_TRUE(isFirstCopy(first, path, files));
  for (int run = 0; run < 25; ++run) {
    files.time = {2020, 1, 1, 0, run, 0, 0};
    Bytes changed = readAll(path);
    changed[200] = static_cast<std::uint8_t>(run);
    writeAll(path, changed);
    const fs::path copy = backUp(path);
    EXPECT_FALSE(isFirstCopy(copy, path, files)) << copy;
    EXPECT_TRUE(fs::exists(copy)) << "the copy just made was pruned";
  }
  EXPECT_EQ(readAll(first), original);
  const std::vector<fs::path> listed = listBackups(folder, path, files);
  EXPECT_EQ(listed.size(), NewestBackupsKept + 1);
  EXPECT_EQ(listed.back(), first) << "the restore recipe takes the last line";
  EXPECT_EQ(
      std::ranges::count_if(listed, [&](const fs::path& b) { return isFirstCopy(b, path, files); }),
      1);
}

// x.gs0 and link/../x.gs0 are two files when link leads into another folder: each keeps its own.
TEST_F(Backups, APathThroughALinkAndDotDotKeepsTheBackupsOfTheFileItOpens) {
  fs::create_directories(temp.path() / "deep" / "dir");
  const fs::path here = temp.file("x.gs0", stateBytes(StateBytes, 14));
  const fs::path there = temp.file("deep/x.gs0", stateBytes(StateBytes, 15));
  std::error_code noLinks;
  fs::create_directory_symlink(temp.path() / "deep" / "dir", temp.path() / "link", noLinks);
  if (noLinks) GTEST_SKIP() << "this system makes no links";
  const fs::path twin = temp.path() / "link" / ".." / "x.gs0";

  const fs::path hereCopy = backUp(here);
  const fs::path twinCopy = backUp(twin);
  EXPECT_NE(hereCopy, twinCopy);
  EXPECT_EQ(readAll(twinCopy), readAll(there));
  EXPECT_EQ(listBackups(folder, here, files), std::vector<fs::path>{hereCopy});
  EXPECT_EQ(listBackups(folder, twin, files), std::vector<fs::path>{twinCopy});
  EXPECT_EQ(listBackups(folder, there, files), std::vector<fs::path>{twinCopy});
}

// Every state can be backed up: a long name is cut, never inside a character, to fit.
TEST_F(Backups, AStateWithALongNameIsBackedUpUnderAShorterName) {
  std::u8string name(191, u8'a');
  for (int i = 0; i < 20; ++i) name += u8"\u00e9";  // two bytes each in UTF-8
  name += u8".gs0";
  const fs::path path = temp.file(fs::path(name), stateBytes(StateBytes, 16));
  const fs::path copy = backUp(path);
  ASSERT_FALSE(copy.empty());
  const std::u8string copyName = copy.filename().u8string();
  EXPECT_LE(copyName.size(), 255u);
  // 200 bytes would end inside the fifth character: the name keeps four.
  const std::size_t cut = copyName.find(u8" 2026-");
  EXPECT_EQ(cut, 199u);
  EXPECT_TRUE(copyName.substr(0, cut) == name.substr(0, cut));
  EXPECT_EQ(readAll(copy), readAll(path));
  EXPECT_EQ(listBackups(folder, path, files), std::vector<fs::path>{copy});
}

// A .partial that a fault left (in its create or its removal) goes with that state's next copy.
TEST_F(Backups, APartialCopyLeftBehindIsRemovedAtThatStatesNextCopy) {
  const fs::path path = temp.file("slot.gs0", stateBytes(StateBytes, 17));
  const fs::path other = temp.file("other.gs0", stateBytes(StateBytes, 18));
  const fs::path first = backUp(path);
  const std::string stem =
      first.filename().string().substr(0, first.filename().string().size() - 10);
  const fs::path left = folder / (stem + ".0123abcd.partial");
  const fs::path otherLeft = folder / ("other.gs0 " + stem.substr(9) + ".0123abcd.partial");
  writeAll(left, {1, 2});
  writeAll(otherLeft, {3, 4});
  files.renameFails = true;
  EXPECT_THROW(
      {
        backups.forget(path);
        backUp(path);
      },
      BackupError);
  files.renameFails = false;
  backups.forget(path);
  backUp(path);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(otherLeft)) << "another state's partial was removed";
  for (const fs::path& entry : entries(folder))
    if (entry != otherLeft.filename()) {
      EXPECT_TRUE(entry.string().ends_with(".bak")) << entry;
    }
}

// A file whose length never settles while the save reads it is another program at work: the
// save reads it again, and at last refuses with nothing written and no copy.
TEST_F(Backups, AStateThatKeepsChangingLengthIsRefusedWithNothingWritten) {
  const Bytes original = stateBytes(StateBytes, 19);
  const fs::path path = temp.file("slot.gs0", original);
  EditorState state;
  LoadState(state, path);
  state.Party[2].Level ^= 0x11;
  class Answers final : public SaveHost {
   public:
    bool saveWithoutBackup(const BackupError&) override { return true; }
  } host;
  StateSaving saving(backups);
  states.shortRead = true;
  try {
    saving.save(state, path, IfChangedOnDisk::Refuse, host, states);
    ADD_FAILURE() << "a save was reported as done";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), std::error_code(StateFileErrc::KeptChanging)) << error.what();
  }
  EXPECT_EQ(readAll(path), original);
  EXPECT_EQ(listBackups(folder, path, files), std::vector<fs::path>{});
}

// A state too long to compare whole is copied from the file itself and known by its stamp: no save
// reads it whole, and a write of another program, which changes the stamp, is copied first.
TEST_F(Backups, ALongStateIsNeverReadWhole) {
  const std::size_t length = ComparedWholeUpTo + 1'000'000;
  const Bytes original = stateBytes(length, 20);
  const fs::path path = temp.file("long.gs0", original);
  EditorState state;
  LoadState(state, path);
  class Answers final : public SaveHost {
   public:
    bool saveWithoutBackup(const BackupError&) override { return false; }
  } host;
  StateSaving saving(backups);
  CountedReads counted;

  state.Party[2].Level ^= 0x11;
  ASSERT_EQ(saving.save(state, path, IfChangedOnDisk::Refuse, host, counted).outcome,
            SaveOutcome::Saved);
  // Not even the first save reads it whole: the copy is made from the file itself.
  EXPECT_LT(counted.bytesRead, 2 * FirstReadLength);
  ASSERT_EQ(listBackups(folder, path, files).size(), 1u);
  EXPECT_EQ(readAll(listBackups(folder, path, files).front()), original);

  counted.bytesRead = 0;
  state.Party[3].Level ^= 0x11;
  ASSERT_EQ(saving.save(state, path, IfChangedOnDisk::Refuse, host, counted).outcome,
            SaveOutcome::Saved);
  EXPECT_LT(counted.bytesRead, 2 * FirstReadLength) << "a later save read the whole state";
  EXPECT_EQ(listBackups(folder, path, files).size(), 1u);

  // The emulator saves over the state outside the party; its write time moves on.
  Bytes emulatorSaved = readAll(path);
  emulatorSaved[length - 10] ^= 0xFF;
  writeAll(path, emulatorSaved);
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
  minutesOn(5);
  state.Party[4].Level ^= 0x11;
  ASSERT_EQ(saving.save(state, path, IfChangedOnDisk::Refuse, host, counted).outcome,
            SaveOutcome::Saved);
  const std::vector<fs::path> copies = listBackups(folder, path, files);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(readAll(copies.front()), emulatorSaved);
}

// Between two of the system's files the copy is the kernel's, and it is the file's bytes exactly.
TEST(SystemFiles, CopyAFileWholeIntoANewOne) {
  TempFolder temp;
  const Bytes bytes = randomBytes(3'000'123, 21);
  const fs::path from = temp.file("from.gs0", bytes);
  std::unique_ptr<OpenFile> source;
  std::unique_ptr<OpenFile> target;
  ASSERT_FALSE(systemFileSystem().open(from, OpenMode::Read, source));
  ASSERT_FALSE(createNewSystemFile(temp.path() / "to.bak", target));
  std::uint64_t copied = 0;
  EXPECT_FALSE(source->copyTo(*target, bytes.size(), copied));
  EXPECT_EQ(copied, bytes.size());
  std::uint64_t length = 0;
  EXPECT_FALSE(target->size(length));
  EXPECT_EQ(length, bytes.size());
  EXPECT_FALSE(target->close());
  EXPECT_EQ(readAll(temp.path() / "to.bak"), bytes);
  // Asked for more than the file holds, the copy says so.
  std::unique_ptr<OpenFile> more;
  ASSERT_FALSE(createNewSystemFile(temp.path() / "more.bak", more));
  EXPECT_TRUE(source->copyTo(*more, bytes.size() + 10, copied));
}

}  // namespace
}  // namespace varnok::testing
