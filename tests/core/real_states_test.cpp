// The states real emulators wrote of a test ROM that fills the party's RAM with a pattern, loaded
// and saved as the editor does: the page gets the pattern, and a save changes only the bytes of
// the edit, wherever the format keeps them and in whichever byte order.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/temp_state_file.h"
#include "savestate/backups.h"
#include "savestate/formats/state_formats.h"
#include "savestate/party_block.h"
#include "savestate/state_file.h"
#include "savestate/state_fingerprint.h"
#include "savestate/state_saving.h"

namespace varnok::testing {
namespace {

namespace fs = std::filesystem;

struct RealState {
  const char* file;
  std::size_t partyAt;  // the file offset of RAM $FFE800's word
  std::size_t moneyAt;  // of $FFF600's
  bool wordSwapped;
};

void PrintTo(const RealState& state, std::ostream* out) { *out << state.file; }

// Byte i of the party's RAM holds (i * 7 + 3) & 0xFF; the money 12 34 56 78.
PartyBlockBytes pattern() {
  PartyBlockBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

class MoneyOn final : public StateFileHost {
 public:
  bool moneySwitchOn() const override { return true; }
};

class RealStateFiles : public ::testing::TestWithParam<RealState> {};

TEST_P(RealStateFiles, LoadShowsThePatternAndASaveChangesOnlyTheEdit) {
  const RealState& real = GetParam();
  TempFolder folder;
  const Bytes original = readAll(fs::path(VARNOK_REAL_STATES) / real.file);
  const fs::path path = folder.file(real.file, original);

  EditorState state;
  LoadState(state, path);
  EXPECT_EQ(encodePartyBlock(state.Party), pattern());

  // Character 1's level, RAM $FFE80B, and the money with the switch on.
  const std::size_t level = 11;
  state.Party[1].Level = 0xEE;
  MoneyOn money;
  SaveState(state, path, IfChangedOnDisk::Refuse, money);

  const auto at = [&](std::size_t ramOffset, std::size_t base) {
    return base + (real.wordSwapped ? ramOffset ^ 1 : ramOffset);
  };
  Bytes expected = original;
  expected[at(level, real.partyAt)] = 0xEE;
  for (std::size_t i = 0; i < MaxMoneyBytes.size(); ++i)
    expected[at(i, real.moneyAt)] = MaxMoneyBytes[i];
  const Bytes saved = readAll(path);
  EXPECT_EQ(differingOffsets(saved, expected), std::vector<std::size_t>{});
  EXPECT_EQ(saved.size(), original.size());

  // What was saved loads back.
  EditorState again;
  LoadState(again, path);
  EXPECT_EQ(again.Party[1].Level, 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Emulators, RealStateFiles,
                         ::testing::Values(RealState{"blastem-genecyst.gs0", 68'728, 72'312, false},
                                           RealState{"blastem.state", 127'230, 130'814, false},
                                           RealState{"gpgx-core.state", 59'408, 62'992, true},
                                           RealState{"retroarch-gpgx.state", 59'424, 63'008, true},
                                           RealState{"retroarch-picodrive.state", 59'526, 63'110,
                                                     true}),
                         [](const ::testing::TestParamInfo<RealState>& row) {
                           std::string name;
                           for (const char c : std::string(row.param.file))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A compressed state is saved as a whole new file: decoded, it holds what the old one did but for
// the edit, and its emulator's container stays whole.
class CompressedStateFiles : public ::testing::TestWithParam<const char*> {};

DecodedState decoded(const Bytes& file) {
  Recognised found;
  EXPECT_EQ(recognise(std::span(file).first(FirstBytesNeeded), found), std::nullopt);
  DecodedState state;
  EXPECT_NE(found.container, nullptr);
  if (found.container != nullptr) {
    EXPECT_EQ(decodeState(*found.container, file, state), std::nullopt);
  }
  return state;
}

TEST_P(CompressedStateFiles, LoadShowsThePatternAndASaveChangesOnlyTheEdit) {
  TempFolder folder;
  const Bytes original = readAll(fs::path(VARNOK_REAL_STATES) / GetParam());
  const fs::path path = folder.file(GetParam(), original);
  EditorState state;
  LoadState(state, path);
  EXPECT_EQ(encodePartyBlock(state.Party), pattern());

  state.Party[1].Level = 0xEE;
  MoneyOn money;
  SaveState(state, path, IfChangedOnDisk::Refuse, money);

  const DecodedState before = decoded(original);
  const DecodedState after = decoded(readAll(path));
  ASSERT_EQ(after.content.size(), before.content.size());
  EXPECT_EQ(after.ram, before.ram);
  Bytes expected = before.content;
  Bytes changed(PartyToMoneyRegion.length);
  changed = readRam(before.content, before.ram, PartyToMoneyRegion);
  changed[11] = 0xEE;
  std::copy(MaxMoneyBytes.begin(), MaxMoneyBytes.end(),
            changed.begin() + (MoneyRegion.address - PartyRegion.address));
  writeRam(expected, before.ram, PartyToMoneyRegion, changed);
  EXPECT_EQ(differingOffsets(after.content, expected), std::vector<std::size_t>{});

  EditorState again;
  LoadState(again, path);
  EXPECT_EQ(again.Party[1].Level, 0xEE);
  // A second save with nothing changed asks nothing and changes nothing that matters.
  SaveState(again, path);
  EXPECT_EQ(decoded(readAll(path)).content, after.content);
}

INSTANTIATE_TEST_SUITE_P(Emulators, CompressedStateFiles,
                         ::testing::Values("retroarch-gpgx-compressed.state",
                                           "retroarch-picodrive-compressed.state", "mednafen.mc0"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           std::string name;
                           for (const char c : std::string(row.param))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The window's save of a compressed state: the backup holds the file as it was, a second save
// copies nothing, and the follow of the file is told what the new file holds.
TEST(CompressedStateSaving, CopiesTheStateOnceAndTellsTheFollowWhatItLeft) {
  TempFolder folder;
  const Bytes original = readAll(fs::path(VARNOK_REAL_STATES) / "retroarch-gpgx-compressed.state");
  const fs::path path = folder.file("game.state", original);
  StateBackups backups(folder.path() / "backups");
  StateSaving saving(backups);
  class Answers final : public SaveHost {
   public:
    bool saveWithoutBackup(const BackupError&) override { return false; }
  } host;
  EditorState state;
  LoadState(state, path);
  state.Party[2].Level = 0x33;
  const SaveResult first = saving.save(state, path, IfChangedOnDisk::Refuse, host);
  ASSERT_EQ(first.outcome, SaveOutcome::Saved);
  const std::vector<fs::path> copies = listBackups(backups.folder(), path);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readAll(copies.front()), original);
  ASSERT_TRUE(first.left);
  EXPECT_EQ(readFingerprint(path), first.left);

  state.Party[2].Level = 0x34;
  ASSERT_EQ(saving.save(state, path, IfChangedOnDisk::Refuse, host).outcome, SaveOutcome::Saved);
  EXPECT_EQ(listBackups(backups.folder(), path).size(), 1u);
  EXPECT_EQ(decoded(readAll(path))
                .content[stateRange(decoded(original).ram, PartyRegion).offset +
                         (2 - 1) * RecordSize + (11 ^ 1)],
            0x34);
}

}  // namespace
}  // namespace varnok::testing
