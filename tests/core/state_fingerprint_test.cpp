#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/temp_state_file.h"
#include "savestate/state_file.h"
#include "savestate/state_fingerprint.h"
#include "savestate/state_layout.h"
#include "support/counted_reads.h"
#include "support/test_names.h"

namespace varnok::testing {
namespace {

struct Change {
  const char* what;
  std::size_t offset;  // the byte flipped; past the end: the file grows by one byte
  bool told;           // whether the fingerprint differs afterwards
};

class FingerprintChange : public ::testing::TestWithParam<Change> {};

// The watch tells of a change exactly when the fingerprint differs: what decides the layout, the
// party and the money do, the rest of the game's memory (which moves at every emulator save
// along with the party) does not need to.
TEST_P(FingerprintChange, TellsWhatTheEditorCaresAbout) {
  const TempFolder folder;
  Bytes bytes = stateBytes(GenecystStateLength, 24);
  const auto path = folder.file("state.gs0", bytes);
  const std::optional<StateFingerprint> before = readFingerprint(path);
  ASSERT_TRUE(before);
  const Change change = GetParam();
  if (change.offset < bytes.size())
    bytes[change.offset] ^= 0x01;
  else
    bytes.push_back(0);
  writeAll(path, bytes);
  const std::optional<StateFingerprint> after = readFingerprint(path);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after != *before, change.told);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FingerprintChange,
    ::testing::Values(Change{"a byte of the header", 5, true},
                      Change{"the last byte of the first 64", FingerprintHeadLength - 1, true},
                      Change{"the party block's first byte", PartyBlockOffset, true},
                      Change{"a byte between the block and the money", PartyBlockEnd + 3, true},
                      Change{"the money's last byte", MoneyEnd - 1, true},
                      Change{"the file one byte longer", GenecystStateLength, true},
                      Change{"the byte after the first 64", FingerprintHeadLength, false},
                      Change{"the byte before the block", PartyBlockOffset - 1, false},
                      Change{"the byte after the money", MoneyEnd, false},
                      Change{"the state's last byte", GenecystStateLength - 1, false}),
    NameFromWhat);

// The load's own fingerprint, the watch's read and one worked out from the whole file must agree
// to the byte, or every load would look like a change, or a change like none.
TEST(Fingerprint, TheLoadTheWatchAndTheWholeFileAgree) {
  for (const std::size_t length :
       {GenecystStateLength, std::size_t{72'400}, MoneyEnd, MoneyEnd - 1, PartyBlockEnd + 1}) {
    SCOPED_TRACE(length);
    const TempFolder folder;
    const Bytes bytes = stateBytes(length, 25);
    const auto path = folder.file("state.gs0", bytes);
    EditorState state;
    StateFingerprint loaded;
    LoadState(state, path, quietHost(), systemFileSystem(), &loaded);
    EXPECT_EQ(loaded.length, length);
    EXPECT_EQ(readFingerprint(path), loaded);
    const std::size_t held = spanBytesHeld({PartyBlockOffset, RamByteOrder::BigEndian}, length);
    EXPECT_EQ(fingerprintOf(bytes.size(), bytes, std::span(bytes).subspan(PartyBlockOffset, held)),
              loaded);
  }
}

// Whatever stands at the path, the watch's read costs the same few kilobytes and never waits.
TEST(Fingerprint, IsReadBoundedFromARegularFileOnly) {
  const TempFolder folder;
  CountedReads files;
  EXPECT_FALSE(readFingerprint(folder.path() / "none.gs0", files));
  EXPECT_FALSE(readFingerprint(folder.path(), files));
#ifndef _WIN32
  // Sparse, so nothing is written; NTFS would want the disk space for it.
  const auto huge = folder.file("huge.gs0", stateBytes(GenecystStateLength, 26));
  std::filesystem::resize_file(huge, std::uint64_t{64} << 30);
  const std::optional<StateFingerprint> seen = readFingerprint(huge, files);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->length, std::uint64_t{64} << 30);
  // A pipe with no writer, which a plain open would wait on for good, and an endless device.
  const auto fifo = folder.path() / "fifo.gs0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readFingerprint(fifo, files));
  const auto zeros = folder.path() / "zeros.gs0";
  std::filesystem::create_symlink("/dev/zero", zeros);
  EXPECT_FALSE(readFingerprint(zeros, files));
  EXPECT_EQ(files.bytesRead, FingerprintHeadLength + PartySpanLength + 1);  // and the last byte
#endif
}

}  // namespace
}  // namespace varnok::testing
