/*
 * Opens save states of several emulators from bytes in memory and checks where the console's RAM
 * is found in them, or with which code and words they are refused. The open helper takes the same
 * path for each test: recognition from the file's first and last bytes, then either a search for
 * the RAM in the file itself or the decoding of a container, whose content holds the RAM. Its
 * result, Opened, feeds helpers that read and edit the party and the money in the decoded bytes.
 * Real states are tested first, then states derived from them, then damaged or foreign ones made
 * by patching, cutting or building bytes.
 */
#include "savestate/formats/state_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/state_bytes.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::readAll;
using namespace std::literals;

// An empty file is reported by name but does not end the test here, since a fatal assertion cannot
// be used in a function that returns a value.
Bytes realState(const std::string& name) {
  const Bytes bytes = readAll(std::filesystem::path(VARNOK_REAL_STATES) / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// The test ROM's pattern, which every real state holds in RAM.
Bytes partyPattern() {
  // Each value is cut to eight bits: the pattern runs 3, 10, 17 and on to 255 at index 36, then
  // wraps to 6 at index 37.
  Bytes bytes(PartyRegion.length);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}
// In the order the console sees the bytes. For a state that stores RAM word-swapped, readRam has
// to undo the swap before this compares equal.
const Bytes MoneyPattern{0x12, 0x34, 0x56, 0x78};

// What opening a state finds: its RAM and the bytes it lies in, or the refusal.
struct Opened {
  MaybeRefusal refusal;
  Recognised format;
  // For a container this is the format of the content inside it, not of the file. It stays null
  // when recognition refuses the file.
  const InPlaceFormat* ramFormat = nullptr;
  RamPlacement ram;
  Bytes decoded;  // the file itself for a state kept in place
};

// A refusal has to be checked before the other fields are used, as they may be only partly filled.
// The read callback serves only states kept in place; a container is decoded from the whole file.
Opened open(const Bytes& file, const ReadAt& read) {
  Opened opened;
  // A span's first and last need a count no larger than the span, so a file shorter than the bytes
  // needed, even an empty one, is offered whole.
  const auto first = std::span(file).first(std::min(file.size(), FirstBytesNeeded));
  const auto last = std::span(file).last(std::min(file.size(), LastBytesNeeded));
  // The assignment inside the condition is meant: it keeps the refusal in the result and returns
  // at once if there is one.
  if ((opened.refusal = recognise(first, opened.format, last))) return opened;
  if (opened.format.inPlace != nullptr) {
    opened.ramFormat = opened.format.inPlace;
    // A recognised state can still be refused here, when its headers lead nowhere. The decoded
    // bytes are filled in either way.
    opened.refusal = opened.ramFormat->locateRam(StateReader(read, file.size()), opened.ram);
    opened.decoded = file;
    return opened;
  }
  DecodedState decoded;
  opened.refusal = decodeState(*opened.format.container, file, decoded);
  opened.ramFormat = decoded.inner;
  // This placement counts from the start of the decoded content, so it must be used with
  // opened.decoded and never with the container file's own bytes.
  opened.ram = decoded.ram;
  opened.decoded = std::move(decoded.content);
  return opened;
}

Opened open(const Bytes& file) { return open(file, readFromBytes(file)); }

Bytes ramOf(const Opened& opened, RamRegion region) {
  return readRam(opened.decoded, opened.ram, region);
}

// The bytes of a state whose edit is written where the party and the money lie.
Bytes withEdit(const Opened& opened, const Bytes& party, const Bytes& money) {
  // Edits a copy, so opened.decoded stays as the reference that the edited state is later compared
  // with.
  Bytes edited = opened.decoded;
  writeRam(edited, opened.ram, PartyRegion, party);
  writeRam(edited, opened.ram, MoneyRegion, money);
  return edited;
}

// The end is exclusive. With RAM at 100 and the money at 0xF600 for 4 bytes, offsets 63,076 to
// 63,079 are inside and 63,080 is not.
bool inside(std::size_t offset, ByteRange range) {
  return offset >= range.offset && offset < range.end();
}

struct RealState {
  const char* file;
  const InPlaceFormat& (*ramFormat)();
  // Null for a state kept in place. The rows that need a container use lambdas, because the format
  // functions return references and this returns a pointer.
  const ContainerFormat* (*container)();
  RamPlacement ram;
};

// The test framework finds this by its name and prints the file name for a failing parameter,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const RealState& c, std::ostream* out) { *out << c.file; }

class RealStates : public ::testing::TestWithParam<RealState> {};

// Where each emulator's own state keeps the RAM, as found on states the emulators wrote.
INSTANTIATE_TEST_SUITE_P(
    Emulators, RealStates,
    ::testing::Values(
        RealState{"blastem-genecyst.gs0", genecystFormat, nullptr, {0x2478}},
        RealState{"blastem.state", blastEmFormat, nullptr, {67'838}},
        RealState{"gpgx-core.state", genesisPlusGxFormat, nullptr, {16, RamByteOrder::WordSwapped}},
        RealState{
            "retroarch-gpgx.state", retroArchFormat, nullptr, {32, RamByteOrder::WordSwapped}},
        RealState{"retroarch-picodrive.state",
                  retroArchFormat,
                  nullptr,
                  {134, RamByteOrder::WordSwapped}},
        RealState{"retroarch-gpgx-compressed.state",
                  retroArchFormat,
                  [] { return &rzipFormat(); },
                  {32, RamByteOrder::WordSwapped}},
        RealState{"retroarch-picodrive-compressed.state",
                  retroArchFormat,
                  [] { return &rzipFormat(); },
                  {134, RamByteOrder::WordSwapped}},
        RealState{"mednafen.mc0", mednafenFormat, [] { return &mednafenGzipFormat(); }, {172'277}}),
    [](const auto& test) {
      // Test names may hold only letters, digits and underscores, and must differ within the
      // suite: "blastem.state" becomes blastem_state. Two files that differ only in punctuation
      // would collide.
      std::string name;
      for (const char ch : std::string(test.param.file))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_P(RealStates, TheRamHoldsThePatternTheTestRomWrote) {
  const RealState& c = GetParam();
  const Opened opened = open(realState(c.file));
  ASSERT_FALSE(opened.refusal) << opened.refusal->reason;
  EXPECT_EQ(opened.format.container, c.container ? c.container() : nullptr);
  // Formats are compared by address, so each format function has to return the same object on
  // every call.
  EXPECT_EQ(opened.ramFormat, &c.ramFormat());
  EXPECT_EQ(opened.ram, c.ram);
  EXPECT_EQ(ramOf(opened, PartyRegion), partyPattern());
  EXPECT_EQ(ramOf(opened, MoneyRegion), MoneyPattern);
}

// An edit changes the party's and the money's bytes and no other byte of the state; a container
// made again decodes to the edited content, in the emulator's own chunking.
TEST_P(RealStates, AnEditChangesOnlyThePartyAndTheMoney) {
  const RealState& c = GetParam();
  const Bytes file = realState(c.file);
  const Opened opened = open(file);
  ASSERT_FALSE(opened.refusal) << opened.refusal->reason;
  Bytes party = partyPattern();
  // Reversing keeps the same set of bytes and changes their order, so a comparison has to look at
  // positions to see the edit.
  std::ranges::reverse(party);
  // 0x000F423F, which is 999,999 in the console's big-endian order.
  const Bytes money{0x00, 0x0F, 0x42, 0x3F};
  const Bytes edited = withEdit(opened, party, money);

  // A state kept in place is written just as edited. For a container this copy is only a starting
  // value that encode has to replace.
  Bytes written = edited;
  if (opened.format.container != nullptr) {
    // The original file goes in beside the new content because encode takes the chunking from it.
    ASSERT_FALSE(opened.format.container->encode(file, edited, written));
    // Catches an encode that reports success but leaves the plain content it was handed.
    EXPECT_NE(written, edited);
  }
  const Opened again = open(written);
  ASSERT_FALSE(again.refusal) << again.refusal->reason;
  EXPECT_EQ(again.ram, opened.ram);
  EXPECT_EQ(ramOf(again, PartyRegion), party);
  EXPECT_EQ(ramOf(again, MoneyRegion), money);
  // The offsets are compared only if both contents are equally long, so a difference always names
  // the same byte in both.
  ASSERT_EQ(again.decoded.size(), opened.decoded.size());
  const ByteRange partyBytes = stateRange(opened.ram, PartyRegion);
  const ByteRange moneyBytes = stateRange(opened.ram, MoneyRegion);
  for (const std::size_t at : testing::differingOffsets(again.decoded, opened.decoded))
    EXPECT_TRUE(inside(at, partyBytes) || inside(at, moneyBytes)) << "byte " << at;
  // The first 20 bytes are an 8-byte signature, the chunk size in 4 bytes and the uncompressed
  // total in 8. An edit changes none of them, while the compressed chunks after them may change in
  // length.
  if (c.container && c.container() == &rzipFormat()) {
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 20, written.begin()))
        << "the header keeps its chunk size and total";
  }
}

// A state kept in place is found from its headers alone, never by reading the whole file.
TEST(InPlaceStates, ThePlaceOfTheRamIsFoundFromTheHeadersAlone) {
  for (const char* name : {"blastem-genecyst.gs0", "blastem.state", "gpgx-core.state",
                           "retroarch-gpgx.state", "retroarch-picodrive.state"}) {
    SCOPED_TRACE(name);
    const Bytes file = realState(name);
    const ReadAt bytes = readFromBytes(file);
    std::size_t read = 0;
    const Opened opened =
        open(file, [&](std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& got) {
          // Counts the bytes asked for rather than those delivered, so one oversized request fails
          // the limit even if it is cut short. The first and last bytes used for recognition do
          // not pass through here and are not counted.
          read += buffer.size();
          return bytes(offset, buffer, got);
        });
    ASSERT_FALSE(opened.refusal) << opened.refusal->reason;
    EXPECT_LT(read, 1'024U);
  }
}

// The formats that no emulator here wrote a state of come from the real ones: Helios's layout
// is Genecyst's under its own signature, PicoDrive's bare state is RetroArch's MEM block, and
// Mednafen's uncompressed state is its gzip file's content.
Bytes heliosState() {
  Bytes bytes = realState("blastem-genecyst.gs0");
  // Only three header bytes change, so the RAM stays at the same offset, 0x2478, as in the state
  // this is made from.
  bytes[2] = 'H';
  bytes[6] = 0xE0;
  bytes[7] = 0x40;
  return bytes;
}
Bytes picoDriveState() {
  const Bytes wrapped = realState("retroarch-picodrive.state");
  // The signature takes 8 bytes and the block's id 4, so the block's length is at 12 and its
  // content starts at 16. This relies on MEM being the first block. The RAM at 134 in the wrapped
  // file is therefore at 118 in the bare state.
  const std::size_t size = littleEndian32(std::span(wrapped).subspan<12, 4>());
  return {wrapped.begin() + 16, wrapped.begin() + 16 + static_cast<std::ptrdiff_t>(size)};
}
Bytes mednafenState() { return open(realState("mednafen.mc0")).decoded; }
Bytes gpgxInRzip() {
  Bytes file;
  // The compressed RetroArch file only lends its chunking; the content is the bare core state. The
  // RAM is thus expected at 16, and not at 32 as in the file that lent its header.
  EXPECT_FALSE(rzipFormat().encode(realState("retroarch-gpgx-compressed.state"),
                                   realState("gpgx-core.state"), file));
  return file;
}

TEST(DerivedStates, EachFormatFindsThePatternInTheStatesMadeFromTheRealOnes) {
  // Holds its file by value but its format by reference, so that the test can compare the format's
  // address.
  struct Case {
    const char* what;
    Bytes file;
    const InPlaceFormat& ramFormat;
    RamPlacement ram;
  };
  const std::vector<Case> cases{
      {"Helios", heliosState(), heliosFormat(), {0x2478}},
      {"PicoDrive", picoDriveState(), picoDriveFormat(), {118, RamByteOrder::WordSwapped}},
      {"Mednafen uncompressed", mednafenState(), mednafenFormat(), {172'277}},
      {"Genesis Plus GX in RZIP",
       gpgxInRzip(),
       genesisPlusGxFormat(),
       {16, RamByteOrder::WordSwapped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Opened opened = open(c.file);
    ASSERT_FALSE(opened.refusal) << opened.refusal->reason;
    EXPECT_EQ(opened.ramFormat, &c.ramFormat);
    EXPECT_EQ(opened.ram, c.ram);
    EXPECT_EQ(ramOf(opened, PartyRegion), partyPattern());
    EXPECT_EQ(ramOf(opened, MoneyRegion), MoneyPattern);
  }
}

// -- Damaged and refused states ---------------------------------------------------------------

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The length must not exceed the file's size: resize would then add zeros instead of cutting.
Bytes cut(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

// Overwrites without changing the length, so the patch has to fit: three bytes at 3,997 just fill
// a file of 4,000, and anything longer would write past the end.
Bytes patched(Bytes bytes, std::size_t at, const Bytes& with) {
  std::ranges::copy(with, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// Lowest byte first: 1 << 30 gives 00 00 00 40.
Bytes le32(std::uint32_t value) {
  Bytes bytes(4);
  putLittleEndian32(std::span(bytes).first<4>(), value);
  return bytes;
}

// There is no earlier file to follow here, so encode gets an empty one.
Bytes gzipOf(const Bytes& content) {
  Bytes file;
  EXPECT_FALSE(mednafenGzipFormat().encode({}, content, file));
  return file;
}

// A RetroArch state whose blocks are given, after its signature.
Bytes retroArch(const Bytes& blocks) {
  // The signature is 8 bytes with the version last, at offset 7, which is the byte the version 2
  // row patches. It holds no zero byte, so a plain literal is enough.
  Bytes bytes = text("RASTATE\x01");
  bytes.insert(bytes.end(), blocks.begin(), blocks.end());
  return bytes;
}

struct Damaged {
  const char* what;
  // A function, so that a file is built only when its own test runs. The row past 64 MiB would
  // otherwise cost its memory at registration, and the checks in realState would run outside a
  // test.
  std::function<Bytes()> file;
  FormatErrc code;
  // A part of the reason, looked up with find, so the wording around it may change without
  // breaking the row.
  const char* said;
};

void PrintTo(const Damaged& c, std::ostream* out) { *out << c.what; }

class DamagedOrRefused : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedOrRefused, IsRefusedWithWordsThatSayWhy) {
  const Damaged& c = GetParam();
  const Opened opened = open(c.file());
  ASSERT_TRUE(opened.refusal.has_value()) << "opened";
  EXPECT_EQ(opened.refusal->code, c.code) << opened.refusal->reason;
  EXPECT_NE(opened.refusal->reason.find(c.said), std::string::npos) << opened.refusal->reason;
}

constexpr auto Damage = FormatErrc::Damaged;
constexpr auto Refuse = FormatErrc::RefusedFormat;
// The id takes one byte and the chunk's length the next four, so the length is patched at 114 and
// the RAM begins at 118.
constexpr std::size_t PicoRamHeader = 113;  // PicoDrive's RAM chunk's id, in its bare state
// Where the main RAM's section begins. Its size byte is at +6 and the RAM follows at +7, which is
// the 67,838 expected of the real state.
constexpr std::size_t BlastEmRamSection = 67'831;

// The sv suffix keeps zero bytes inside a literal: "BST1\x02\0\0\0rest"sv is 12 bytes long, where
// without it the text would stop after 5.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedOrRefused,
    ::testing::Values(
        Damaged{"empty file", [] { return Bytes{}; }, FormatErrc::UnknownFormat,
                "it does not begin with the bytes of any save state the editor knows"},
        Damaged{"battery save", [] { return Bytes(8'192, 0xFF); }, FormatErrc::UnknownFormat,
                "any save state the editor knows"},
        Damaged{"MAME", [] { return realState("mame.sta"); }, Refuse,
                "it is a MAME save state (MAMESAVE), which does not record where the 68000's RAM "
                "lies"},
        Damaged{"ares", [] { return text("BST1\x02\0\0\0rest"sv); }, Refuse,
                "it is an ares save state (BST1)"},
        Damaged{"Gens/GS II zip", [] { return text("PK\x03\x04\x14\0\0\0"sv); }, Refuse,
                "it is a zip archive (Gens/GS II packs its states so); take the state out"},
        Damaged{"RZIP of another version", [] { return text("#RZIPv\x02#\0\0\2\0"sv); }, Refuse,
                "newer RetroArch also compresses with Zstandard"},
        Damaged{"PicoDrive Mega-CD", [] { return text("PicoSMCD\x01\0\0\0"sv); }, Refuse,
                "it is a PicoDrive Mega-CD state (PicoSMCD)"},
        Damaged{"KGen", [] { return text("KSS\x01\0\0"sv); }, Refuse, "it is a KGen state"},
        Damaged{"Genital at the start", [] { return text("GNS\x01\0\0"sv); }, Refuse,
                "it is a Genital state"},
        Damaged{"Genital at the end", [] { return patched(Bytes(4'000, 0), 3'997, text("GNS")); },
                Refuse, "it is a Genital state"},
        Damaged{"gzip without MDFNSVST", [] { return gzipOf(Bytes(5'000, 'x')); }, Refuse,
                "it is a gzip-compressed file that holds no Mednafen state (MDFNSVST)"},
        Damaged{"gzip cut short", [] { return cut(realState("mednafen.mc0"), 1'000); }, Damage,
                "it ends before its compressed data does"},
        Damaged{"gzip damaged",
                [] { return patched(realState("mednafen.mc0"), 200, Bytes(64, 0xFF)); }, Damage,
                "does not inflate"},
        Damaged{"gzip past 64 MiB", [] { return gzipOf(Bytes(MaxDecodedLength + 1, 0)); },
                FormatErrc::TooLarge, "inflates to more than 64 MiB"},
        Damaged{"gzip with bytes after it",
                [] {
                  // One byte after a complete stream is enough: all the data still inflates, so
                  // only a check of what follows can notice it.
                  Bytes bytes = realState("mednafen.mc0");
                  bytes.push_back(0);
                  return bytes;
                },
                Damage, "bytes follow its compressed data"},
        Damaged{"RZIP cut in its header",
                [] { return cut(realState("retroarch-gpgx-compressed.state"), 12); }, Damage,
                "it ends inside its header"},
        Damaged{"RZIP cut in a chunk",
                [] { return cut(realState("retroarch-gpgx-compressed.state"), 1'000); }, Damage,
                "runs past its end"},
        Damaged{"RZIP chunk that does not inflate",
                [] {
                  // The first chunk's length is at 20 and its data starts at 24. The length stays
                  // valid, so the failure can come only from inflating.
                  return patched(realState("retroarch-gpgx-compressed.state"), 24, {0, 0});
                },
                Damage, "chunk 1 does not inflate"},
        Damaged{
            "RZIP chunk size past the end",
            [] { return patched(realState("retroarch-gpgx-compressed.state"), 20, le32(1 << 30)); },
            Damage, "chunk 1 runs past its end"},
        Damaged{"RZIP past 64 MiB",
                [] {
                  // The total is a little-endian 64-bit number at 12: these bytes are 0x08000000,
                  // or 128 MiB, twice the limit.
                  return patched(realState("retroarch-gpgx-compressed.state"), 12,
                                 Bytes{0, 0, 0, 8, 0, 0, 0, 0});
                },
                FormatErrc::TooLarge, "would inflate to 134217728 bytes"},
        Damaged{"RZIP total longer than its chunks",
                [] {
                  // These bytes are 0x1FD018, or 2,084,888. Under that total chunk 8 ends at
                  // 1,048,576 and has to be a full 131,072 bytes, but the file's own chunk 8 is
                  // shorter, so it is the first to disagree.
                  return patched(realState("retroarch-gpgx-compressed.state"), 12,
                                 Bytes{0x18, 0xD0, 0x1F, 0, 0, 0, 0, 0});
                },
                Damage, "chunk 8 does not inflate to its 131072 bytes"},
        Damaged{"RZIP of no known state",
                [] {
                  Bytes file;
                  // The container itself is well formed, so the refusal has to come from its
                  // content, 300,000 equal bytes that match no state.
                  EXPECT_FALSE(rzipFormat().encode(realState("retroarch-gpgx-compressed.state"),
                                                   Bytes(300'000, 7), file));
                  return file;
                },
                Refuse, "that holds no RetroArch, Genesis Plus GX or PicoDrive state"},
        Damaged{"RASTATE of version 2",
                [] { return patched(realState("retroarch-gpgx.state"), 7, {2}); }, Refuse,
                "a RetroArch state of version 2"},
        Damaged{"RASTATE cut in its MEM block",
                [] { return cut(realState("retroarch-gpgx.state"), 500'000); }, Damage,
                "its MEM block runs past its end"},
        Damaged{"RASTATE without MEM",
                [] { return retroArch(patched(text("END \0\0\0\0"sv), 4, le32(0))); }, Refuse,
                "without the core's state (no MEM block)"},
        Damaged{"RASTATE cut before END", [] { return retroArch(text("ACHV\x04\0\0\0abcd"sv)); },
                Damage, "it ends before its END block"},
        Damaged{"RASTATE of another core",
                [] { return retroArch(patched(text("MEM \0\0\0\0SNES9X"sv), 4, le32(6))); }, Refuse,
                "of a core whose state the editor does not know"},
        Damaged{"Genesis Plus GX of another length",
                [] { return cut(realState("gpgx-core.state"), 1'000'000); }, Damage,
                "it is 1,000,000 bytes long, and the core writes and loads only states of "
                "1,036,288"},
        Damaged{"PicoDrive chunk past the end",
                [] { return patched(picoDriveState(), PicoRamHeader + 1, le32(1 << 30)); }, Damage,
                "chunk 2 runs past its end"},
        Damaged{"PicoDrive RAM chunk of another length",
                [] { return patched(picoDriveState(), PicoRamHeader + 1, le32(32'768)); }, Damage,
                "its RAM chunk is 32768 bytes long"},
        Damaged{"PicoDrive without RAM",
                [] { return patched(picoDriveState(), PicoRamHeader, {0}); }, Damage,
                "that holds no RAM chunk (id 2)"},
        Damaged{"PicoDrive cut in its chunks", [] { return cut(picoDriveState(), 15); }, Damage,
                "it ends inside its chunks"},
        Damaged{"BlastEm RAM size byte of 32",
                [] { return patched(realState("blastem.state"), BlastEmRamSection + 6, {32}); },
                Damage, "gives the RAM's size as 32 KiB, not 64"},
        Damaged{"BlastEm section past the end",
                [] { return cut(realState("blastem.state"), 100'000); }, Damage,
                "section 10 runs past its end"},
        Damaged{"BlastEm of another version",
                [] { return patched(realState("blastem.state"), 7, {9}); }, Refuse,
                "a BlastEm state of a version the editor does not know"},
        Damaged{"BlastEm without main RAM",
                [] { return cut(realState("blastem.state"), BlastEmRamSection); }, Damage,
                "without the main RAM's section (10)"},
        Damaged{"Helios too short", [] { return cut(heliosState(), 100'000); }, Damage,
                "it is 100,000 bytes long, and Helios writes at least 140,408"},
        Damaged{"Mednafen length past the end", [] { return cut(mednafenState(), 300'000); },
                Damage, "its header gives a length of 318236 bytes"},
        Damaged{"Mednafen preview past the end",
                [] { return patched(mednafenState(), 28, le32(100'000)); }, Damage,
                "its preview runs past its end"},
        Damaged{"Mednafen without work_ram",
                [] { return patched(mednafenState(), 172'265, text("WORK")); }, Refuse,
                "whose section MAIN holds no work_ram"},
        Damaged{"Mednafen work_ram of another length",
                [] { return patched(mednafenState(), 172'273, le32(1'024)); }, Damage,
                "its work_ram is 1024 bytes long"}),
    [](const auto& test) {
      // The same mapping as for the real states: "Gens/GS II zip" becomes Gens_GS_II_zip.
      // Descriptions have to stay distinct after it.
      std::string name;
      for (const char ch : std::string(test.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A read the system fails ends the walk with the system's reason, for every walker.
TEST(DamagedOrRefused, AReadThatFailsIsRefusedWithTheSystemsReason) {
  // All four are states kept in place, recognised from bytes that do not come through the
  // callback. The failing read is therefore first met while the RAM is being located.
  for (const Bytes& file : {realState("blastem.state"), realState("retroarch-picodrive.state"),
                            mednafenState(), picoDriveState()}) {
    const Opened opened = open(file, [](std::uint64_t, std::span<std::uint8_t>, std::size_t& got) {
      got = 0;
      return std::make_error_code(std::errc::io_error);
    });
    ASSERT_TRUE(opened.refusal.has_value());
    // The reader's own error has to come through, not one of the format codes such as Damaged.
    EXPECT_EQ(opened.refusal->code, std::errc::io_error);
  }
}

TEST(RamPlacement, AWordSwappedRegionIsOneRangeWithItsBytesExchangedInPairs) {
  // The RAM starts at an even offset and so does the money within it, so each exchanged pair lies
  // wholly inside the region.
  const RamPlacement ram{100, RamByteOrder::WordSwapped};
  EXPECT_EQ(stateRange(ram, MoneyRegion), (ByteRange{100 + 0xF600, 4}));
  // Just long enough for 100 bytes of header and the whole RAM.
  Bytes content(100 + WorkRamLength, 0);
  writeRam(content, ram, MoneyRegion, MoneyPattern);
  // The byte for 0xF600 is stored at 0xF601 and the other way round, so 12 34 lies in the file as
  // 34 12.
  EXPECT_EQ(Bytes(content.begin() + 100 + 0xF600, content.begin() + 100 + 0xF604),
            (Bytes{0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(readRam(content, ram, MoneyRegion), MoneyPattern);
}

}  // namespace
}  // namespace varnok
