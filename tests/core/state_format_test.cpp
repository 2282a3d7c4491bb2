#include "savestate/state_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "savestate/state_file.h"
#include "temp_state_file.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::readAll;
using testing::stateBytes;
using testing::TempFolder;
using testing::writeAll;

constexpr std::size_t FullLength = GenecystStateLength;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct FirstBytes {
  const char* what;
  Bytes start;
  std::size_t length;  // of the whole file; the start's own length when 0
  const char* said;
};

void PrintTo(const FirstBytes& c, std::ostream* out) { *out << c.what; }

// A file that begins with start and goes on with the bytes of a real state.
Bytes fileOf(const FirstBytes& c, std::uint32_t seed) {
  if (c.length == 0) return c.start;
  Bytes bytes = stateBytes(c.length, seed);
  std::copy(c.start.begin(), c.start.end(), bytes.begin());
  return bytes;
}

class OtherFormat : public ::testing::TestWithParam<FirstBytes> {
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

constexpr const char* NotGst = "it does not begin with the bytes of a Genecyst save state (GST)";

TEST_P(OtherFormat, LoadIsRefusedNamingWhatTheFileLooksLikeAndTheEditorKeepsItsParty) {
  const FirstBytes& c = GetParam();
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
  const FirstBytes& c = GetParam();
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

const Bytes Gzip{0x1F, 0x8B, 0x08, 0x00};
constexpr const char* GzipSaid = "it is a gzip-compressed file";

INSTANTIATE_TEST_SUITE_P(
    Table, OtherFormat,
    ::testing::Values(
        FirstBytes{"Mednafen gzip", Gzip, FullLength, GzipSaid},
        // Compressed states are often shorter than the party needs: the format is what to say.
        FirstBytes{"short gzip", Gzip, 2'000, GzipSaid},
        FirstBytes{"zip", text("PK\x03\x04"), FullLength, "it is a zip archive"},
        FirstBytes{"RetroArch RZIP", text("#RZIPv\x01"), 900, "it is a RetroArch state"},
        FirstBytes{"RetroArch RASTATE", text("RASTATE\x01"), FullLength, "it is a RetroArch state"},
        FirstBytes{"Genesis Plus GX", text("GENPLUS-GX 1.7.5"), FullLength,
                   "it is a Genesis Plus GX state"},
        FirstBytes{"BlastEm", text("BLSTSZ\x01"), FullLength, "it is a BlastEm state"},
        FirstBytes{"PicoDrive", text("PicoSEXT"), FullLength, "it is a PicoDrive state"},
        FirstBytes{"KGen", text("KSS"), FullLength, "it is a KGen state"},
        FirstBytes{"Genital", text("GNS"), FullLength, "it is a Genital state"},
        FirstBytes{"empty header", Bytes(0x100, 0), FullLength, NotGst},
        FirstBytes{"empty file", {}, 0, NotGst}, FirstBytes{"GS alone", text("GS"), 0, NotGst},
        FirstBytes{"gst in lower case", text("gst"), FullLength, NotGst},
        FirstBytes{"battery save", Bytes{0xFF, 0xFF, 0x00, 0x10}, 8'192, NotGst}),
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
}  // namespace varnok
