#include "savestate/state_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "savestate/state_file.h"
#include "support/other_formats.h"
#include "temp_state_file.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::fileOf;
using testing::readAll;
using testing::stateBytes;
using testing::TempFolder;
using testing::writeAll;

constexpr std::size_t FullLength = GenecystStateLength;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

class OtherFormat : public ::testing::TestWithParam<testing::OtherFormat> {
 protected:
  // A good state is loaded first: a refusal must leave the editor with it.
  void SetUp() override {
    good = folder.file("good.gs0", stateBytes(FullLength, 7));
    LoadState(state, good);
    state.Party[3].Level ^= 0xFF;  // an edit not saved yet
    before = state.Party;
  }
  TempFolder folder;
  EditorState state;
  std::filesystem::path good;
  PartyBlock before;
};

TEST_P(OtherFormat, LoadIsRefusedNamingWhatTheFileLooksLikeAndTheEditorKeepsItsParty) {
  const testing::OtherFormat& c = GetParam();
  const Bytes bytes = fileOf(c, 8);
  const auto path = folder.file("other.gs0", bytes);
  try {
    LoadState(state, path);
    FAIL() << "the file was loaded";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), StateFileErrc::NotGenecystState);
    EXPECT_EQ(error.path(), path);
    EXPECT_NE(error.reason().find(c.said), std::string::npos) << error.reason();
    EXPECT_NE(std::string(error.what()).find("other.gs0"), std::string::npos) << error.what();
  }
  EXPECT_EQ(readAll(path), bytes);
  EXPECT_EQ(state.Party, before);
  ASSERT_TRUE(state.LastRead.has_value());
  EXPECT_EQ(state.LastRead->path, good);

  // The party on the page still goes into the file it came from.
  SaveState(state, good);
  EXPECT_EQ(readAll(good)[fileOffset(3, 11)], before[3].Level);
}

TEST_P(OtherFormat, SaveIsRefusedWhenSuchAFileTookTheStatesPlace) {
  const testing::OtherFormat& c = GetParam();
  Bytes replaced = fileOf(c, 7);  // the rest of the file as it was
  writeAll(good, replaced);
  for (const IfChangedOnDisk ifChanged : {IfChangedOnDisk::Refuse, IfChangedOnDisk::Overwrite}) {
    try {
      SaveState(state, good, ifChanged);
      FAIL() << "the party was saved into it";
    } catch (const StateFileError& error) {
      EXPECT_EQ(error.code(), StateFileErrc::NotGenecystState);
      EXPECT_NE(error.reason().find(c.said), std::string::npos) << error.reason();
    }
    EXPECT_EQ(readAll(good), replaced);
    EXPECT_EQ(state.Party, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OtherFormat, ::testing::ValuesIn(testing::otherFormats()),
                         [](const auto& test) {
                           std::string name;
                           for (const char ch : std::string(test.param.what))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Every emulator of the layout writes its own header after the signature; the editor takes them
// all, and a file too short for the party after its signature is refused for its length.
TEST(GenecystLayout, EveryHeaderThatBeginsWithTheSignatureLoads) {
  TempFolder folder;
  const std::vector<Bytes> starts{stateBytes(GenecystHeaderEnd, 1),
                                  Bytes{0x47, 0x53, 0x54, 0x40, 0xE0, 0x00, 0x00}, text("GST")};
  for (const Bytes& start : starts) {
    Bytes bytes = stateBytes(FullLength + 8'000, 9);
    std::copy(start.begin(), start.end(), bytes.begin());
    const auto path = folder.file("state.gs0", bytes);
    EditorState state;
    LoadState(state, path);
    EXPECT_EQ(state.Loaded, 1);
    EXPECT_EQ(state.Party[1].Level, bytes[fileOffset(1, 11)]);
  }
  const auto cut = folder.file("cut.gs0", text("GST"));
  EditorState state;
  try {
    LoadState(state, cut);
    FAIL() << "three bytes loaded";
  } catch (const StateFileError& error) {
    EXPECT_EQ(error.code(), StateFileErrc::FileTooShort);
    EXPECT_NE(error.reason().find("the file is 3 bytes long"), std::string::npos) << error.reason();
  }
}

// The demo is what a newcomer tries first: it must look like the states players bring.
TEST(GenecystLayout, TheDemoStateIsAGenecystStateTheEditorLoads) {
  const Bytes demo = readAll(VARNOK_DEMO_STATE);
  ASSERT_EQ(demo.size(), GenecystStateLength);
  EXPECT_EQ(formatRefusal(demo), std::nullopt);
  EXPECT_EQ(Bytes(demo.begin() + GenecystMarkerOffset, demo.begin() + GenecystMarkerOffset + 2),
            Bytes(GenecystMarker.begin(), GenecystMarker.end()));
  EXPECT_EQ(demo[StateVersionOffset], GenecystVersion);
  EXPECT_EQ(demo[StateSystemOffset], GenesisSystem);
  EditorState state;
  LoadState(state, VARNOK_DEMO_STATE);
  EXPECT_EQ(state.Loaded, 1);
}

}  // namespace
// Genital 1.0 and 1.1 put their mark at the end of the file: a load looks there for a file whose
// start names nothing, and says what it is.
TEST(OtherFormatAtItsEnd, AGenitalStateIsNamed) {
  TempFolder folder;
  Bytes bytes = testing::randomBytes(8'192, 31);
  bytes[0] = 0;
  std::copy_n("GNS", 3, bytes.end() - 3);
  const auto path = folder.file("genital.gs0", bytes);
  EditorState state;
  try {
    LoadState(state, path);
    FAIL() << "a Genital state loaded";
  } catch (const StateFileError& error) {
    EXPECT_NE(error.reason().find("it is a Genital state"), std::string::npos) << error.reason();
  }
  EXPECT_EQ(readAll(path), bytes);
}

}  // namespace varnok
