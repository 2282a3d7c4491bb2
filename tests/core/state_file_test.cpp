/*
 * Drives LoadState and SaveState on files in a temporary folder and checks three things
 * afterwards: the bytes on disk, the EditorState in memory and the StateFileError thrown. The
 * usual path is to write known bytes, load them, edit state.Party, save, and compare the file with
 * bytes worked out apart from the save. The load has to come first, because a save compares the
 * file with state.LastRead, which holds the path, the bytes read and the bytes the editor believes
 * are in the file now. Fault tests pass both calls a FaultyFiles, which forwards to the system's
 * files and fails or tears a chosen step. The tests on a full tmpfs and a file-size limit are
 * built outside Windows.
 */
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/value_rules.h"
#include "savestate/state_file.h"
#include "support/forwarding_file.h"
#include "support/test_names.h"
#include "temp_state_file.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::differingOffsets;
using testing::LevelOfCharacter3;
using testing::NameFromWhat;
using testing::readAll;
using testing::stateBytes;
using testing::TempFolder;
using testing::writeAll;

// The party block ends at 70,408, so a file of this length has bytes behind the block too, and a
// save that strayed past the end would show in the comparisons.
constexpr std::size_t FullLength = 72'400;

// Both ranges are half-open: the byte at PartyBlockEnd - 1 is in, the one at PartyBlockEnd is out.
// The money range counts whether the switch is on or off, so a test that needs the money untouched
// has to check that itself.
bool inWrittenRegions(std::size_t offset) {
  return (offset >= PartyBlockOffset && offset < PartyBlockEnd) ||
         (offset >= MoneyOffset && offset < MoneyEnd);
}

// Counts the busy pointer and answers the money switch as told.
class RecordingHost : public StateFileHost {
 public:
  // A count and not a flag: an error path that shows the pointer once and restores it twice, or
  // not at all, leaves the two totals unequal.
  void showBusyPointer() override { ++shown; }
  void restorePointer() override { ++restored; }
  bool moneySwitchOn() const override { return money; }
  int shown = 0;
  int restored = 0;
  // Off unless a test turns it on. Tests change it between two calls on the same host, so a save
  // has to ask afresh instead of keeping an earlier answer.
  bool money = false;
};

// GoogleTest builds a new fixture for each test, so the folder, the counters and the state start
// anew. The same state has to go to the load and to the save after it, since LastRead travels in
// it; a save with a fresh state is refused as NotReadFromThisFile.
class StateFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  RecordingHost host;
  EditorState state;
};

// With no edit in between, a byte that is lost or normalised on the way from file to party and
// back would show as a difference. The money switch stays off, as the money bytes would otherwise
// change too.
TEST_F(StateFileTest, SaveWithoutEditsLeavesTheFileByteIdentical) {
  const Bytes original = stateBytes(FullLength, 11);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host);
  EXPECT_EQ(state.Loaded, 1);
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  EXPECT_EQ(readAll(path), original);
}

TEST_F(StateFileTest, MoneySwitchOnChangesExactlyTheFourMoneyBytes) {
  const Bytes original = stateBytes(FullLength, 12);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host);
  host.money = true;
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  const Bytes saved = readAll(path);
  for (std::size_t offset : differingOffsets(original, saved))
    EXPECT_TRUE(offset >= MoneyOffset && offset < MoneyEnd) << offset;
  // The loop above shows that nothing outside the money changed, but a byte that happened to hold
  // its final value already would not be listed there. This comparison settles all four.
  EXPECT_EQ(Bytes(saved.begin() + MoneyOffset, saved.begin() + MoneyEnd),
            Bytes(MaxMoneyBytes.begin(), MaxMoneyBytes.end()));
  EXPECT_EQ(saved.size(), original.size());

  // With the switch off again the money bytes are left as they now are.
  host.money = false;
  std::vector<std::uint8_t> laterMoney(saved.begin() + MoneyOffset, saved.begin() + MoneyEnd);
  // Puts 0x77 into the first money byte as another program would. The party block stays as the
  // last save left it, so the Refuse below has no change to object to, and a save that still wrote
  // the money would bring back the old byte.
  writeAll(path, [&] {
    Bytes b = saved;
    b[MoneyOffset] = 0x77;
    return b;
  }());
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  EXPECT_EQ(readAll(path)[MoneyOffset], 0x77);
}

TEST_F(StateFileTest, AnEditChangesOnlyTheBytesOfTheEditedMember) {
  const Bytes original = stateBytes(FullLength, 13);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host);
  // Flipping all the bits makes the new level differ from the byte in the file whatever that was,
  // 0x3C becoming 0xC3 for instance. A fixed number could equal the old one, and the edit would
  // leave no trace.
  state.Party[3].Level = static_cast<std::uint8_t>(original[LevelOfCharacter3] ^ 0xFF);
  // The name ends at the space: of the seven characters given here, the checks below expect "Sir"
  // and then five zeros, both in the file and in memory.
  state.Party[5].Name = nameFromBoxText(u"Sir Max");
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  const Bytes saved = readAll(path);
  // Characters are numbered from 1 while their records lie from the block's start, so character 5
  // begins four records in.
  const std::size_t name5 = PartyBlockOffset + 4 * RecordSize;
  for (std::size_t offset : differingOffsets(original, saved))
    EXPECT_TRUE(offset == LevelOfCharacter3 || (offset >= name5 && offset < name5 + NameLength))
        << offset;
  EXPECT_EQ(saved[LevelOfCharacter3], original[LevelOfCharacter3] ^ 0xFF);
  // The loop above merely allows the name's bytes to change; this says what they become. The zeros
  // after "Sir" matter, since letters of the longer old name must not be left behind them.
  EXPECT_EQ(Bytes(saved.begin() + name5, saved.begin() + name5 + 8),
            (Bytes{'S', 'i', 'r', 0, 0, 0, 0, 0}));
  // The party in memory is what the file now holds.
  EXPECT_EQ(state.Party[3].Level, saved[LevelOfCharacter3]);
  // The length of 8 is given because a string made from the literal alone would stop at the first
  // zero and hold three characters.
  EXPECT_EQ(state.Party[5].Name, std::u16string(u"Sir\0\0\0\0\0", 8));
}

TEST_F(StateFileTest, RandomEditsNeverTouchAByteOutsideTheTwoRegions) {
  // Sixty seeds, each with its own contents, length and edits. The checks on the saved bytes are
  // ASSERTs that name the seed, so the test stops at the first bad one and that run can be
  // repeated alone.
  for (std::uint32_t seed = 100; seed < 160; ++seed) {
    std::mt19937 random(seed);
    // Lengths run from 72,400 to 76,495, so the save is also tried on files with differing amounts
    // of data behind the block.
    const Bytes original = stateBytes(FullLength + random() % 4096, seed);
    const auto path = folder.file("state.gs0", original);
    // The file has the same path for all seeds. A state made anew in the loop keeps the LastRead
    // of the previous seed's contents out of this one.
    EditorState edited;
    LoadState(edited, path, host);
    for (int edit = 0; edit < 20; ++edit) {
      // Gives an index from 1 to CharacterCount; entry 0 is not edited.
      CharacterRecord& record = edited.Party[1 + random() % CharacterCount];
      const MemberLayout& member = RecordLayout[random() % RecordLayout.size()];
      // A layout entry without a bytes accessor stands for the name, which is held as text, and
      // calling through its null pointer would crash. Of the other members the first byte alone is
      // changed, however wide the member is.
      if (member.bytes == nullptr)
        record.Name = nameFromBoxText(u"Rnd" + std::u16string(1, char16_t(u'a' + random() % 26)));
      else
        member.bytes(record)[0] = static_cast<std::uint8_t>(random());
    }
    host.money = random() % 2 == 0;
    // Encoded before the save, so that nothing the save might do to the party in memory can slip
    // into the expectation.
    const PartyBlockBytes expected = encodePartyBlock(edited.Party);
    SaveState(edited, path, IfChangedOnDisk::Refuse, host);

    const Bytes saved = readAll(path);
    ASSERT_EQ(saved.size(), original.size()) << "seed " << seed;
    for (std::size_t offset : differingOffsets(original, saved))
      ASSERT_TRUE(inWrittenRegions(offset)) << "seed " << seed << " changed " << offset;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin() + PartyBlockOffset))
        << "seed " << seed;
  }
}

TEST_F(StateFileTest, LoadingASecondFileReplacesThePartyAndKeepsCurrent) {
  const auto first = folder.file("a.gs0", stateBytes(FullLength, 1));
  const auto second = folder.file("b.gs0", stateBytes(FullLength, 2));
  LoadState(state, first, host);
  // Current is the editor's own and does not come from the file, so the second load has to leave
  // it at 7. The edit of Level on the next line is the opposite case: it belongs to the first
  // party and has to go.
  state.Current = 7;
  state.Party[7].Level = 1;
  LoadState(state, second, host);
  // The expected party is decoded from the bytes the file was made of, not from a second load, so
  // a load that read from the wrong offset would not agree with itself here.
  Bytes secondBlock = stateBytes(FullLength, 2);
  PartyBlockBytes block{};
  std::copy_n(secondBlock.begin() + PartyBlockOffset, PartyBlockSize, block.begin());
  EXPECT_EQ(state.Party, decodePartyBlock(block));
  EXPECT_EQ(state.Loaded, 1);
  EXPECT_EQ(state.Current, 7);
}

// The path reaches the system as it stands, not through a narrow code page.
TEST_F(StateFileTest, FileNamesOutsideAsciiLoadAndSave) {
  // A Cyrillic and a Japanese name. As u8 literals they are taken by path as UTF-8, whatever the
  // system's narrow encoding is.
  for (const std::filesystem::path name :
       {u8"\u041F\u0430\u0440\u0442\u0438\u044F.gs0", u8"\u30D1\u30FC\u30C6\u30A3\u30FC.gs0"}) {
    const Bytes original = stateBytes(FullLength, 31);
    const auto path = folder.file(name, original);
    LoadState(state, path, host);
    state.Party[3].Level = static_cast<std::uint8_t>(original[LevelOfCharacter3] ^ 0xFF);
    SaveState(state, path, IfChangedOnDisk::Refuse, host);
    const Bytes saved = readAll(folder.path() / name);
    EXPECT_EQ(differingOffsets(original, saved), std::vector<std::size_t>{LevelOfCharacter3})
        << path;
    // Finding the file again by its name would also succeed if writing and reading mangled the
    // name in the same way. Listing the folder shows the name the system has stored.
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.push_back(entry.path().filename());
    EXPECT_NE(std::ranges::find(names, name), names.end()) << path;
  }
}

TEST_F(StateFileTest, EmptyPathDoesNothingAndLeavesThePointerAlone) {
  const auto path = folder.file("a.gs0", stateBytes(FullLength, 1));
  LoadState(state, path, host);
  const EditorState before = state;
  // Sets the counters back to zero after the load above, so that the zeros checked below speak for
  // the two calls with an empty path alone.
  host = RecordingHost{};
  LoadState(state, "", host);
  SaveState(state, "", IfChangedOnDisk::Refuse, host);
  EXPECT_EQ(state.Party, before.Party);
  EXPECT_EQ(host.shown, 0);
  EXPECT_EQ(host.restored, 0);
}

TEST_F(StateFileTest, BusyPointerIsRestoredOnEveryPath) {
  const auto path = folder.file("a.gs0", stateBytes(FullLength, 1));
  LoadState(state, path, host);
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  EXPECT_THROW(LoadState(state, folder.path() / "missing.gs0", host), StateFileError);
  EXPECT_THROW(SaveState(state, folder.path() / "missing.gs0", IfChangedOnDisk::Refuse, host),
               StateFileError);
  // Two calls that return and two that throw make four. The count of restores has to match, which
  // shows that the pointer also comes back when an exception leaves the call.
  EXPECT_EQ(host.shown, 4);
  EXPECT_EQ(host.restored, 4);
}

// The system's reason goes into a sentence of the editor's, so it comes as one clause of UTF-8.
TEST(ReasonText, IsOneClauseOfUtf8WithoutClosingPeriodOrLineBreak) {
  // Codes of the standard's generic category and one of the editor's own; on Windows, codes of the
  // system category join them, whose messages end with a period and a line break that the reason
  // must not carry.
  std::vector<std::error_code> codes{std::make_error_code(std::errc::no_such_file_or_directory),
                                     std::make_error_code(std::errc::io_error),
                                     StateFileErrc::ChangedOnDisk};
#ifdef _WIN32
  for (const DWORD error :
       {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL})
    codes.emplace_back(static_cast<int>(error), std::system_category());
#endif
  for (const std::error_code& code : codes) {
    const std::string reason = reasonText(code);
    // An ASSERT, because back() on an empty string is undefined and the checks below call it.
    ASSERT_FALSE(reason.empty()) << code;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << code << ": " << reason;
    EXPECT_NE(reason.back(), '.') << code << ": " << reason;
    EXPECT_NE(reason.back(), ' ') << code << ": " << reason;
#ifdef _WIN32
    // With MB_ERR_INVALID_CHARS the conversion returns 0 on a byte sequence that is not UTF-8.
    // With no output buffer it returns the length needed, so a result above 0 means the whole text
    // is valid.
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reason.data(),
                                  static_cast<int>(reason.size()), nullptr, 0),
              0)
        << code << " is not UTF-8";
#endif
    // The full message sets ": " before the reason and a period after it. A reason that brought
    // its own period would end the sentence with two.
    const StateFileError error(FileAction::Load, "state.gs0", code);
    EXPECT_EQ(error.reason(), reason);
    EXPECT_NE(std::string(error.what()).find(": " + reason + "."), std::string::npos)
        << error.what();
  }
}

// ---- Refusals: what the user's file and the editor's state look like afterwards ----

struct Refusal {
  // Printed as the parameter's value, and in the message when the call was not refused.
  const char* what;
  // Prepares the folder and returns the path to use; may load state first.
  std::function<std::filesystem::path(TempFolder&, EditorState&)> prepare;
  FileAction action;
  bool money;
  // Compared through its default condition, so no_such_file_or_directory here also matches the
  // number Windows gives for a missing file.
  std::error_code expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failure would print the struct as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.what; }

class Refused : public ::testing::TestWithParam<Refusal> {};

// Loads a file of full length and then changes its length on disk, so state remembers a file that
// no longer looks like that. Passing FullLength leaves the file as it was loaded, for cases that
// make their own change afterwards.
std::filesystem::path loadedFile(TempFolder& folder, EditorState& state, std::size_t length) {
  const auto path = folder.file("state.gs0", stateBytes(FullLength, 5));
  LoadState(state, path);
  std::filesystem::resize_file(path, length);
  return path;
}

TEST_P(Refused, LeavesTheFileAsItWasAndSaysWhy) {
  const Refusal& c = GetParam();
  TempFolder folder;
  EditorState state;
  const auto path = c.prepare(folder, state);
  // These pictures are taken after prepare has run, so what it does on purpose, such as deleting,
  // cutting or altering the file, belongs to the state that the refused call has to leave alone.
  const bool existed = std::filesystem::exists(path);
  const bool regular = std::filesystem::is_regular_file(path);
  // Contents are read for regular files alone. Reading a FIFO here would block for want of a
  // writer, outside the time bound of the call below.
  const Bytes before = regular ? readAll(path) : Bytes{};
  const EditorState stateBefore = state;
  RecordingHost host;
  host.money = c.money;

  // A FIFO must not hang the editor: run the call with a time bound.
  auto call = std::async(std::launch::async, [&]() -> std::optional<StateFileError> {
    // The error comes back as a value, with nullopt for a call that went through. An exception of
    // another type is kept by the future and thrown again by get() on the test's own thread.
    try {
      if (c.action == FileAction::Load)
        LoadState(state, path, host);
      else
        SaveState(state, path, IfChangedOnDisk::Refuse, host);
    } catch (const StateFileError& error) {
      return error;
    }
    return std::nullopt;
  });
  ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "it hung";
  const std::optional<StateFileError> error = call.get();

  ASSERT_TRUE(error.has_value()) << c.what << " was not refused";
  // By condition: the system reports its own codes (a Windows error number), not errno values.
  EXPECT_EQ(error->code().default_error_condition(), c.expected.default_error_condition())
      << error->what();
  EXPECT_EQ(error->path(), path);
  EXPECT_NE(std::string(error->what()).find(path.filename().string()), std::string::npos);
  // This matters for the save to a deleted file: opening it in a mode that creates files would
  // bring back a file holding little more than the party.
  EXPECT_EQ(std::filesystem::exists(path), existed) << "a file was created";
  if (regular) {
    EXPECT_EQ(readAll(path), before) << "the file was changed";
  }
  EXPECT_EQ(state.Party, stateBefore.Party);
  EXPECT_EQ(state.LastRead, stateBefore.LastRead);
  EXPECT_EQ(state.Loaded, stateBefore.Loaded);
  EXPECT_EQ(host.shown, host.restored);
}

#ifdef _WIN32
// A named pipe with its server end open, so opening the path would connect to it; the pipe
// lives as long as the folder.
std::filesystem::path makeFifo(TempFolder& folder) {
  // Pipe names are shared by the whole machine, so the process id keeps two test programs running
  // at once from meeting on the same pipe.
  const std::filesystem::path path =
      L"\\\\.\\pipe\\varnok-" + std::to_wstring(GetCurrentProcessId()) + L"-pipe.gs0";
  HANDLE server = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  EXPECT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
  // The folder holds the handle through a shared_ptr whose deleter closes it. Once the last handle
  // is closed the pipe is gone, and the load would meet a missing path, a different refusal from
  // the one expected.
  folder.holdUntilRemoved(std::shared_ptr<void>(server, [](void* h) { CloseHandle(h); }));
  return path;
}
constexpr const char* FifoKind = "load of a named pipe";
#else
// No other end is opened, so a plain blocking open for reading would wait without end. The load
// has to see what kind of file it is and refuse; the time bound in the test catches one that
// waits.
std::filesystem::path makeFifo(TempFolder& folder) {
  const auto path = folder.path() / "pipe.gs0";
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}
// Each platform defines its own text, so one row in the table below serves both.
constexpr const char* FifoKind = "load of a FIFO";
#endif

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        Refusal{"load of a missing path",
                [](TempFolder& f, EditorState&) { return f.path() / "missing.gs0"; },
                FileAction::Load, false,
                std::make_error_code(std::errc::no_such_file_or_directory)},
        Refusal{"save to a file deleted since loading",
                [](TempFolder& f, EditorState& s) {
                  // The path is still the one in LastRead, so the refusal comes from the missing
                  // file and not from NotReadFromThisFile.
                  const auto path = loadedFile(f, s, FullLength);
                  std::filesystem::remove(path);
                  return path;
                },
                FileAction::Save, false,
                std::make_error_code(std::errc::no_such_file_or_directory)},
        Refusal{"load of a folder", [](TempFolder& f, EditorState&) { return f.path(); },
                FileAction::Load, false, FileErrc::NotRegularFile},
        Refusal{FifoKind, [](TempFolder& f, EditorState&) { return makeFifo(f); }, FileAction::Load,
                false, FileErrc::NotRegularFile},
        Refusal{"load of an empty file",
                [](TempFolder& f, EditorState&) { return f.file("e.gs0", {}); }, FileAction::Load,
                false, StateFileErrc::NotGenecystState},
        Refusal{"load of a file that holds only a state's header",
                [](TempFolder& f, EditorState&) {
                  // The header is enough to be recognised as a state, so the refusal moves on from
                  // NotGenecystState, which the empty file above gets, to FileTooShort.
                  return f.file("h.gs0", stateBytes(GenecystHeaderEnd, 4));
                },
                FileAction::Load, false, StateFileErrc::FileTooShort},
        Refusal{"load of a file one byte short of the block",
                [](TempFolder& f, EditorState&) {
                  // The end is exclusive: a file of 70,408 bytes would hold the whole block, and
                  // this one of 70,407 lacks its last byte.
                  return f.file("s.gs0", stateBytes(PartyBlockEnd - 1, 3));
                },
                FileAction::Load, false, StateFileErrc::FileTooShort},
        Refusal{"save into a file cut short since loading",
                [](TempFolder& f, EditorState& s) { return loadedFile(f, s, PartyBlockEnd - 1); },
                FileAction::Save, false, StateFileErrc::FileTooShort},
        Refusal{"save with money on into a file one byte short of the money",
                [](TempFolder& f, EditorState& s) { return loadedFile(f, s, MoneyEnd - 1); },
                FileAction::Save, true, StateFileErrc::FileTooShort},
        Refusal{"save into a file changed on disk since loading",
                [](TempFolder& f, EditorState& s) {
                  const auto path = loadedFile(f, s, FullLength);
                  Bytes bytes = readAll(path);
                  // One bit inside the block changes while the length stays the same, so comparing
                  // the contents with those last read is what reveals it.
                  bytes[PartyBlockOffset + 100] ^= 1;
                  writeAll(path, bytes);
                  return path;
                },
                FileAction::Save, false, StateFileErrc::ChangedOnDisk},
        Refusal{"save before any load",
                [](TempFolder& f, EditorState&) {
                  // The file itself is a whole state that would load. What is missing is a
                  // LastRead in the state, and so a file that the save may go to.
                  return f.file("state.gs0", stateBytes(FullLength, 1));
                },
                FileAction::Save, false, StateFileErrc::NotReadFromThisFile}),
    NameFromWhat);

TEST_F(StateFileTest, ShortFileLoadNamesTheLengthsAndChangesNothing) {
  const Bytes bytes = stateBytes(PartyBlockEnd - 1, 3);
  const auto path = folder.file("s.gs0", bytes);
  // A level set by hand, without a load, so that a party left alone can be told from one reset to
  // its defaults by the failed load.
  state.Party[4].Level = 200;
  try {
    LoadState(state, path, host);
    FAIL() << "a short file loaded";
  } catch (const StateFileError& error) {
    // The file has 70,407 bytes and needs 70,408. Both numbers have to be in the reason, written
    // with the thousands separator.
    EXPECT_NE(error.reason().find("70,407"), std::string::npos) << error.reason();
    EXPECT_NE(error.reason().find("70,408"), std::string::npos) << error.reason();
  }
  EXPECT_EQ(state.Loaded, 0);
  EXPECT_EQ(state.Party[4].Level, 200);
  EXPECT_EQ(state.LastRead, std::nullopt);
}

TEST_F(StateFileTest, ChangedOnDiskCanBeOverwrittenOnRequest) {
  const auto path = folder.file("state.gs0", stateBytes(FullLength, 9));
  LoadState(state, path, host);
  state.Party[2].Class = 12;
  Bytes changed = readAll(path);
  changed[PartyBlockOffset + 1'000] ^= 1;
  writeAll(path, changed);
  EXPECT_THROW(SaveState(state, path, IfChangedOnDisk::Refuse, host), StateFileError);
  // The same call apart from the answer to a changed file. The refusal before it kept the edit and
  // LastRead, so no new load is needed, and the whole block goes over the other program's byte.
  SaveState(state, path, IfChangedOnDisk::Overwrite, host);
  const Bytes saved = readAll(path);
  const PartyBlockBytes expected = encodePartyBlock(state.Party);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), saved.begin() + PartyBlockOffset));
  EXPECT_EQ(state.Party[2].Class, 12);
}

// ---- Faults injected into the file layer, one step at a time ----

enum class Step { Open, Read, Write, Flush, Close };

// Indexed by the enumerator's value, so the names have to stay in the order of Step. They also end
// up in test names through stepName, where GoogleTest takes letters, digits and underscores.
void PrintTo(Step step, std::ostream* out) {
  constexpr std::array<const char*, 5> names{"Open", "Read", "Write", "Flush", "Close"};
  *out << names[static_cast<std::size_t>(step)];
}

// Passes everything to the real files but fails one step, once, with EIO; it can also refuse to
// open for writing, as a read-only file does, or tear a write as a full device does.
class FaultyFiles final : public FileSystem {
 public:
  // Emptied by the first call that meets it, so the attempt after a failure goes through. If it is
  // still set after an operation, the step was not reached, which the load test uses to show that
  // a load neither writes nor flushes.
  std::optional<Step> failAt;
  bool readOnly = false;
  // Write number tearAtWrite (counting from 1) lands its first `landed` bytes (half of them when
  // unset) and then fails with ENOSPC; with putBackFails every later write fails with EIO.
  std::optional<int> tearAtWrite;
  // 0 is not the same as unset: with 0 nothing lands, unset means half. A value above the write's
  // length is cut to that length.
  std::optional<std::size_t> landed;
  bool putBackFails = false;
  // Replaced on Windows by the system's own number for a full disk where a test looks at the
  // system's words.
  std::error_code tearCode = std::make_error_code(std::errc::no_space_on_device);
  // Counts the writes of all files opened through this object, put-back writes included, but not
  // one failed through Step::Write. It runs on from save to save, so a test that tears a second
  // time has to set it to 0 first, or the chosen number has already gone by.
  int writes = 0;
  // Unlike failAt it is not used up: closes go on failing until the test clears it.
  bool closeFails = false;

  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    // Comes before take, so an open refused as read-only does not use up a fault that is armed for
    // Step::Open.
    if (readOnly && mode == OpenMode::ReadWrite)
      return std::make_error_code(std::errc::permission_denied);
    if (take(Step::Open)) return io();
    std::unique_ptr<OpenFile> real;
    if (auto code = systemFileSystem().open(path, mode, real)) return code;
    // The file keeps a reference to this object, so the FaultyFiles has to outlive the files it
    // opened.
    file = std::make_unique<Faulty>(std::move(real), *this);
    return {};
  }

 private:
  static std::error_code io() { return std::make_error_code(std::errc::io_error); }
  // Spends the armed fault when it belongs to this step. An empty failAt is unequal to each Step,
  // so with nothing armed the calls go through to the file.
  bool take(Step step) {
    if (failAt != step) return false;
    failAt.reset();
    return true;
  }

  class Faulty final : public testing::ForwardingFile {
   public:
    Faulty(std::unique_ptr<OpenFile> real, FaultyFiles& owner)
        : ForwardingFile(std::move(real)), m_owner(owner) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      if (m_owner.take(Step::Read)) {
        // Fail halfway, as a device error in the middle of the block would.
        ForwardingFile::readAt(offset, buffer.first(buffer.size() / 2), got);
        return io();
      }
      return ForwardingFile::readAt(offset, buffer, got);
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      // Set before the early returns, so a write that fails outright reports that nothing landed.
      written = 0;
      if (m_owner.take(Step::Write)) return io();
      const int number = ++m_owner.writes;
      if (m_owner.tearAtWrite && number == *m_owner.tearAtWrite) {
        // With landed at 10, ten bytes of the block reach the file, written says 10 and the tear
        // code is returned: the caller learns both that the write failed and how far it came.
        const std::size_t part = std::min(m_owner.landed.value_or(data.size() / 2), data.size());
        if (part > 0) {
          EXPECT_FALSE(ForwardingFile::writeAt(offset, data.first(part), written));
        }
        return m_owner.tearCode;
      }
      // Without putBackFails the later writes reach the file, which is how the old bytes get back.
      // Once a test empties tearAtWrite this no longer applies, even with putBackFails still set.
      if (m_owner.tearAtWrite && number > *m_owner.tearAtWrite && m_owner.putBackFails) return io();
      return ForwardingFile::writeAt(offset, data, written);
    }
    std::error_code flush() override {
      return m_owner.take(Step::Flush) ? io() : ForwardingFile::flush();
    }
    std::error_code close() override {
      // The file underneath is closed first, also when a failure is to be reported, so no handle
      // stays open and the test can read, rewrite or remove the file afterwards.
      const std::error_code closed = ForwardingFile::close();
      return m_owner.take(Step::Close) || m_owner.closeFails ? io() : closed;
    }

   private:
    FaultyFiles& m_owner;
  };
};

class InjectedFault : public ::testing::TestWithParam<Step> {
 protected:
  TempFolder folder;
  RecordingHost host;
  FaultyFiles files;
  EditorState state;
};

// A failed load of another file keeps the party, its edits and the file Save goes to.
TEST_P(InjectedFault, FailedLoadChangesNothingAndSaveStillGoesToTheFileLastRead) {
  const Bytes first = stateBytes(FullLength, 21);
  const auto path = folder.file("first.gs0", first);
  const auto other = folder.file("other.gs0", stateBytes(FullLength, 20));
  LoadState(state, path, host, files);
  state.Party[3].Level = static_cast<std::uint8_t>(first[LevelOfCharacter3] ^ 0x0F);
  const EditorState before = state;
  files.failAt = GetParam();
  if (GetParam() == Step::Write || GetParam() == Step::Flush) {
    // A load neither writes nor flushes: the fault is never met, and the other file is loaded.
    const Bytes otherBefore = readAll(other);
    LoadState(state, other, host, files);
    // The fault is still armed, which is the proof that the load did not reach that step.
    EXPECT_EQ(files.failAt, GetParam()) << "a load wrote or flushed";
    EXPECT_EQ(state.LastRead->path, other);
    EXPECT_NE(state.Party, before.Party);
    EXPECT_EQ(readAll(other), otherBefore);
    EXPECT_EQ(host.shown, host.restored);
    return;
  }
  EXPECT_THROW(LoadState(state, other, host, files), StateFileError);
  EXPECT_EQ(host.shown, host.restored);
  EXPECT_EQ(state.Party, before.Party);
  EXPECT_EQ(state.LastRead, before.LastRead);
  EXPECT_EQ(state.Loaded, 1);

  // The failed load used up the fault, so this save meets none. It goes through because LastRead
  // still names first.gs0; had the failed load moved it to the other file, the save would be
  // refused.
  SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
  EXPECT_EQ(differingOffsets(first, readAll(path)), std::vector<std::size_t>{LevelOfCharacter3});
}

TEST_P(InjectedFault, FailedSaveNeverChangesThePartyAndIsNeverReportedAsDone) {
  const Bytes bytes = stateBytes(FullLength, 22);
  const auto path = folder.file("state.gs0", bytes);
  LoadState(state, path, host, files);
  state.Party[3].Level = static_cast<std::uint8_t>(bytes[LevelOfCharacter3] ^ 0x0F);
  const PartyBlock edited = state.Party;
  // Armed after the load, which would otherwise meet the fault for an open, a read or a close
  // itself.
  files.failAt = GetParam();
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    ADD_FAILURE() << "the save was reported as done";
  } catch (const StateFileError& error) {
    // When the flush fails the bytes have been handed to the system but may not be on the device,
    // so the reason has to leave that open instead of saying that the file is unchanged.
    if (GetParam() == Step::Flush) {
      EXPECT_NE(error.reason().find("may not have reached the disk"), std::string::npos)
          << error.reason();
    }
  }
  EXPECT_EQ(state.Party, edited);
  EXPECT_EQ(state.Loaded, 1);
  EXPECT_EQ(host.shown, host.restored);
  const Bytes after = readAll(path);
  EXPECT_EQ(after.size(), bytes.size());
  // The party differs from the file in one byte, so wherever the save stopped, that byte may be
  // old or new and the others have to be as they were.
  for (std::size_t offset : differingOffsets(bytes, after)) EXPECT_EQ(offset, LevelOfCharacter3);
  if (GetParam() == Step::Open || GetParam() == Step::Read || GetParam() == Step::Write) {
    EXPECT_EQ(after, bytes) << "the failure came before the block was written";
  }

  // The editor stays usable: the next save goes through, and a block this editor half-saved is
  // not taken for another program's change.
  SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
  EXPECT_EQ(readAll(path)[LevelOfCharacter3], bytes[LevelOfCharacter3] ^ 0x0F);
}

// GoogleTest prints the value through PrintTo above, so the tests end in Open, Read and so on
// instead of a bare index.
std::string stepName(const ::testing::TestParamInfo<Step>& info) {
  return ::testing::PrintToString(info.param);
}

INSTANTIATE_TEST_SUITE_P(EachStep, InjectedFault,
                         ::testing::Values(Step::Open, Step::Read, Step::Write, Step::Flush,
                                           Step::Close),
                         stepName);

// ---- A write that stops part way: the old bytes go back, and the message says what is left ----

struct TornWrite {
  const char* what;
  // The block is written before the money, so a tear at write 2 needs the switch on: with it off,
  // the save's own writes end with the block.
  bool money;
  int tearAtWrite;  // 1 the block, 2 the money
  // Unset means half of the torn write: half of the block for write 1, two of the four bytes for
  // the money.
  std::optional<std::size_t> landed;
  bool putBackFails;
  const char* said;
};

void PrintTo(const TornWrite& c, std::ostream* out) { *out << c.what; }

class TornSave : public ::testing::TestWithParam<TornWrite> {};

TEST_P(TornSave, PutsTheOldBytesBackOrSaysThePartyIsPartlyWritten) {
  const TornWrite& c = GetParam();
  TempFolder folder;
  RecordingHost host;
  FaultyFiles files;
  EditorState state;
  const Bytes original = stateBytes(FullLength, 24);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host, files);
  PartyBlockBytes asRead{};
  std::copy_n(original.begin() + PartyBlockOffset, PartyBlockSize, asRead.begin());
  // Edits in both halves of the block, so half a write lands some of them and not the others.
  state.Party[1].Level ^= 0xFF;
  // The lowest and a high character are edited, so at half a block the first edit is in the file
  // and this one is not. A file holding both or neither would not show a tear.
  state.Party[30].Ailments ^= 0xFF;
  const PartyBlock edited = state.Party;
  const PartyBlockBytes block = encodePartyBlock(edited);

  host.money = c.money;
  files.tearAtWrite = c.tearAtWrite;
  files.landed = c.landed;
  files.putBackFails = c.putBackFails;
  files.writes = 0;
  std::string reason;
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    FAIL() << "a torn save was reported as done";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    reason = error.reason();
  }
  EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
  EXPECT_EQ(state.Party, edited);
  EXPECT_EQ(state.Loaded, 1);
  ASSERT_TRUE(state.LastRead.has_value());
  EXPECT_EQ(state.LastRead->path, path);
  // bytes stays what the last load read, however the torn save ended. What the save left in the
  // file is kept apart, in inFile, which is checked further down.
  EXPECT_EQ(state.LastRead->bytes, asRead);

  // With the put-back working, the file has to equal the original. Without it, the bytes that
  // landed stay: half a block for a tear at write 1; for a tear at write 2 the whole block and the
  // first two money bytes.
  Bytes expected = original;
  if (c.putBackFails) {
    const std::size_t blockLanded =
        c.tearAtWrite == 1 ? c.landed.value_or(PartyBlockSize / 2) : PartyBlockSize;
    std::copy_n(block.begin(), blockLanded, expected.begin() + PartyBlockOffset);
    if (c.tearAtWrite == 2) std::copy_n(MaxMoneyBytes.begin(), 2, expected.begin() + MoneyOffset);
  }
  const Bytes after = readAll(path);
  EXPECT_EQ(differingOffsets(expected, after), std::vector<std::size_t>{});
  PartyBlockBytes onDisk{};
  std::copy_n(after.begin() + PartyBlockOffset, PartyBlockSize, onDisk.begin());
  EXPECT_EQ(state.LastRead->inFile, onDisk) << "the editor knows what it left in the file";

  // Once the device has room again the same party saves, and what this editor left in the file
  // is not taken for another program's change.
  files.tearAtWrite.reset();
  // Refuse is enough here even where the put-back failed: the bytes on disk differ from those
  // read, but they match what LastRead says this editor left there.
  SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
  Bytes saved = original;
  std::copy(block.begin(), block.end(), saved.begin() + PartyBlockOffset);
  if (c.money) std::copy(MaxMoneyBytes.begin(), MaxMoneyBytes.end(), saved.begin() + MoneyOffset);
  EXPECT_EQ(differingOffsets(saved, readAll(path)), std::vector<std::size_t>{});
  EXPECT_EQ(state.Party, edited);
}

constexpr const char* PutBack = "the file holds the party as it was before the save";
constexpr const char* PartlyWritten =
    "the file holds a party partly written, which a new save will complete";
// Said when the block went in whole and the money did not, so the party in the file is complete
// and the message must not call it partly written.
constexpr const char* MoneyPartlyWritten =
    "the money bytes are partly written, which a new save will set right";

// In the last two rows the file equals the original although nothing was put back: with 0 bytes
// nothing landed, and the first ten bytes of the block are not touched by the edits. The reason
// then has to say that the file was not changed.
INSTANTIATE_TEST_SUITE_P(
    Table, TornSave,
    ::testing::Values(TornWrite{"block torn, money off", false, 1, std::nullopt, false, PutBack},
                      TornWrite{"block torn, money off, put-back fails", false, 1, std::nullopt,
                                true, PartlyWritten},
                      TornWrite{"block torn, money on", true, 1, std::nullopt, false, PutBack},
                      TornWrite{"block torn, money on, put-back fails", true, 1, std::nullopt, true,
                                PartlyWritten},
                      TornWrite{"block whole, money torn", true, 2, std::nullopt, false, PutBack},
                      TornWrite{"block whole, money torn, put-back fails", true, 2, std::nullopt,
                                true, MoneyPartlyWritten},
                      TornWrite{"block write lands nothing", false, 1, 0, false,
                                "the file was not changed"},
                      TornWrite{"block write lands only bytes that were already there", false, 1,
                                10, false, "the file was not changed"}),
    NameFromWhat);

// A block on disk mixing the bytes last read and bytes of an unfinished save is this editor's
// own; one byte that is neither is another program's change.
TEST_F(StateFileTest, OnlyBytesNeitherReadNorBeingWrittenCountAsAChangeOnDisk) {
  FaultyFiles files;
  const Bytes original = stateBytes(FullLength, 25);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host, files);
  state.Party[1].Level ^= 0xFF;
  state.Party[30].Level ^= 0xFF;
  // Half of the block lands and stays there, because the put-back fails too. The file now has the
  // new level of character 1 and the old one of character 30.
  files.tearAtWrite = 1;
  files.putBackFails = true;
  EXPECT_THROW(SaveState(state, path, IfChangedOnDisk::Refuse, host, files), StateFileError);
  files.tearAtWrite.reset();

  // A second failed save on top of the first, writing yet another party.
  state.Party[15].Class ^= 0xFF;
  files.tearAtWrite = 1;
  files.writes = 0;
  // A quarter lands this time, so the file mixes three origins: its first quarter comes from this
  // save, the second from the save before, and the second half is still as read. The next save has
  // to know all three as its own.
  files.landed = PartyBlockSize / 4;
  EXPECT_THROW(SaveState(state, path, IfChangedOnDisk::Refuse, host, files), StateFileError);
  files.tearAtWrite.reset();

  Bytes torn = readAll(path);
  torn[fileOffset(20, 12)] ^= 0x01;  // a byte no save of this editor touched
  writeAll(path, torn);
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    FAIL() << "another program's change was overwritten without asking";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), StateFileErrc::ChangedOnDisk);
  }
  // The same bit flipped again restores the byte. The block is still a mix of unfinished saves,
  // and now the save goes through without asking, so it was that one byte that made the difference
  // above.
  torn[fileOffset(20, 12)] ^= 0x01;
  writeAll(path, torn);
  SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
  const PartyBlockBytes block = encodePartyBlock(state.Party);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), readAll(path).begin() + PartyBlockOffset));
}

// A save's reason holds the system's words as UTF-8 at any code page: on Windows at 1251 the C++
// library's own message for a system error would come in the ANSI code page.
TEST_F(StateFileTest, ASavesReasonHoldsTheSystemsWordsAsUtf8) {
  FaultyFiles files;
#ifdef _WIN32
  files.tearCode = std::error_code(ERROR_DISK_FULL, std::system_category());
#endif
  const auto path = folder.file("state.gs0", stateBytes(FullLength, 43));
  LoadState(state, path, host, files);
  state.Party[1].Level ^= 0xFF;
  state.Party[30].Level ^= 0xFF;
  files.tearAtWrite = 1;
  files.putBackFails = true;
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    FAIL() << "a torn save was reported as done";
  } catch (const StateFileError& error) {
    const std::string& reason = error.reason();
    // rfind from position 0 finds the text at the very start or not at all. So the reason opens
    // with why the write stopped, and the reason for the failed put-back, the EIO looked for next,
    // is in there as well.
    EXPECT_EQ(reason.rfind(reasonText(files.tearCode), 0), 0u) << reason;
    EXPECT_NE(reason.find(reasonText(std::make_error_code(std::errc::io_error))), std::string::npos)
        << reason;
#ifdef _WIN32
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reason.data(),
                                  static_cast<int>(reason.size()), nullptr, 0),
              0)
        << reason << " is not UTF-8";
#endif
  }
}

// Opening a file for reading cannot make its close matter, but a close that fails is reported,
// and then the load counts as failed for the save too.
TEST_F(StateFileTest, AFailedCloseOnLoadMeansTheSaveIsRefused) {
  FaultyFiles files;
  const Bytes bytes = stateBytes(FullLength, 26);
  const auto path = folder.file("state.gs0", bytes);
  // The reads of this load succeed and the close alone fails, yet LastRead has to stay empty.
  files.closeFails = true;
  EXPECT_THROW(LoadState(state, path, host, files), StateFileError);
  EXPECT_EQ(state.LastRead, std::nullopt);
  // Cleared again, so that the refusal below cannot come from another failing close.
  files.closeFails = false;
  state.Party[2].Level ^= 0xFF;
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    FAIL() << "a save went to a file whose load was reported as failed";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), StateFileErrc::NotReadFromThisFile);
  }
  EXPECT_EQ(readAll(path), bytes);
}

#ifndef _WIN32
// Real devices that stop a write part way: a full tmpfs and a file-size limit, both Linux's. The
// same tears through the file layer are in the table above, on every platform.

// A small tmpfs of its own, mounted for one test and taken away after it.
class SmallTmpfs {
 public:
  // A mount that is not possible, as without root, is kept as a text and does not fail the test,
  // which then skips itself with that reason. The size of 128 KiB is 32 pages of 4 KiB, enough for
  // the state file, and soon filled.
  explicit SmallTmpfs(const std::filesystem::path& at) : m_at(at) {
    std::filesystem::create_directories(at);
    if (::geteuid() != 0) {
      m_why = "mounting a tmpfs needs root";
    } else if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k") != 0) {
      m_why = std::string("mount failed: ") + std::strerror(errno);
    } else {
      m_mounted = true;
    }
  }
  ~SmallTmpfs() {
    // MNT_DETACH takes the mount out of the tree at once, even if something in it is still in use.
    // The test's object is destroyed before the fixture's folder, so the folder is removed without
    // a mount inside it.
    if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return m_mounted; }
  const std::string& why() const { return m_why; }

 private:
  std::filesystem::path m_at;
  bool m_mounted = false;
  std::string m_why;
};

// Writes 4 KiB pieces until the file system has no page left.
void fillUp(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::vector<char> page(4096, 'x');
  // A short write still returns more than 0 and the loop goes on; it ends with the -1 of a write
  // that found no room. errno is looked at before close, which could change it.
  while (::write(fd, page.data(), page.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

// The device is full and the block's second page is a hole: the first write of the block lands
// up to the page boundary and the next finds no room. The bytes that landed go back.
TEST_F(StateFileTest, ABlockTornOnAFullTmpfsIsPutBack) {
  const SmallTmpfs tmpfs(folder.path() / "tmpfs");
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();

  constexpr std::size_t Page = 4096;
  // The first page boundary past the block's start: an offset of 5,000 gives 8,192, and an offset
  // of exactly 8,192 gives 12,288. So at least one byte of the block lies before it, and the
  // ASSERT below makes sure that some lie behind it.
  const std::size_t secondPage = (PartyBlockOffset / Page + 1) * Page;
  ASSERT_LT(secondPage, PartyBlockEnd);
  Bytes original = stateBytes(FullLength, 27);
  // A hole reads as zeros, so the expected contents have to be zero from the boundary on.
  std::fill(original.begin() + static_cast<std::ptrdiff_t>(secondPage), original.end(), 0);
  const auto path = folder.path() / "tmpfs" / "state.gs0";
  // Only the part up to the boundary is written, and resize_file then lengthens the file without
  // giving it pages. Writing the zeros out would allocate them, and the save would find room on
  // the full device.
  writeAll(path, Bytes(original.begin(), original.begin() + std::ptrdiff_t(secondPage)));
  std::filesystem::resize_file(path, FullLength);
  ASSERT_EQ(readAll(path), original);
  const auto filler = folder.path() / "tmpfs" / "filler";
  // Has to come after the state file is laid out, as it takes all the pages that are left.
  fillUp(filler);

  LoadState(state, path, host);
  state.Party[1].Level ^= 0xFF;   // on the block's first page
  state.Party[30].Level ^= 0xFF;  // on its second
  const PartyBlock edited = state.Party;
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host);
    FAIL() << "a save to a full device was reported as done";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    EXPECT_NE(error.reason().find(PutBack), std::string::npos) << error.reason();
  }
  EXPECT_EQ(readAll(path), original);
  EXPECT_EQ(state.Party, edited);
  // Putting the old bytes back works on the full device because the first page already belongs to
  // the file and no new one is needed.
  EXPECT_FALSE(state.LastRead->partlyWritten);

  std::filesystem::remove(filler);
  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  const PartyBlockBytes block = encodePartyBlock(edited);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), readAll(path).begin() + PartyBlockOffset));
}

// A file-size limit below the end of the block, for one test. The program ignores SIGXFSZ from
// its start, so a write past the limit fails with EFBIG instead of ending the process; so does
// this test while the limit is in force.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, so there is no moment at which a write past
  // it could end the process. The limit counts for the whole process, not just for the state file.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &m_signalBefore);
    // Starts from the old values so that the hard limit stays as it was. Lowering the soft limit
    // alone can be undone without privileges.
    struct rlimit limit = m_before;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // In reverse order: the limit is lifted while the signal is still ignored, and then the old
  // handling of the signal returns.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    ::sigaction(SIGXFSZ, &m_signalBefore, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit m_before {};
  struct sigaction m_signalBefore {};
};

// The block's write stops at the limit, inside the block; the next write fails. The bytes that
// landed below the limit go back.
TEST_F(StateFileTest, ABlockTornAtAFileSizeLimitIsPutBack) {
  const Bytes original = stateBytes(FullLength, 29);
  const auto path = folder.file("state.gs0", original);
  LoadState(state, path, host);
  state.Party[1].Level ^= 0xFF;   // below the limit
  state.Party[30].Level ^= 0xFF;  // above it
  const PartyBlock edited = state.Party;
  {
    // Halfway through the block, between the two edits. The inner braces end the limit before the
    // last save of the test, which has to go through.
    const FileSizeLimit limit((PartyBlockOffset + PartyBlockEnd) / 2);
    try {
      SaveState(state, path, IfChangedOnDisk::Refuse, host);
      FAIL() << "a save past the file-size limit was reported as done";
    } catch (const StateFileError& error) {
      EXPECT_EQ(error.code(), std::errc::file_too_large);
      EXPECT_NE(error.reason().find(PutBack), std::string::npos) << error.reason();
    }
  }
  EXPECT_EQ(readAll(path), original);
  EXPECT_EQ(state.Party, edited);

  SaveState(state, path, IfChangedOnDisk::Refuse, host);
  const PartyBlockBytes block = encodePartyBlock(edited);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), readAll(path).begin() + PartyBlockOffset));
}

#endif

TEST_F(StateFileTest, ReadOnlyFileLoadsButCannotBeSaved) {
  FaultyFiles files;
  // The refusal comes from the file layer and not from the file's permissions, so the test holds
  // for root as well, whom permission bits do not keep from writing. Opening for reading is not
  // affected, and the load succeeds.
  files.readOnly = true;
  const Bytes bytes = stateBytes(FullLength, 23);
  const auto path = folder.file("state.gs0", bytes);
  LoadState(state, path, host, files);
  EXPECT_EQ(state.Loaded, 1);
  try {
    SaveState(state, path, IfChangedOnDisk::Refuse, host, files);
    FAIL() << "a read-only file was saved";
  } catch (const StateFileError& error) {
    EXPECT_NE(error.reason().find("cannot be written"), std::string::npos) << error.what();
  }
  EXPECT_EQ(readAll(path), bytes);
}

}  // namespace
}  // namespace varnok
