#include "savestate/whole_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_state_file.h"

namespace varnok {
namespace {

using testing::Bytes;
using testing::randomBytes;
using testing::readAll;
using testing::TempFolder;

// The system's calls, of which the one numbered failAt fails, before it reaches the system (or,
// for a read back, after it, with its bytes changed).
class FailingAt final : public ReplacementFiles {
 public:
  explicit FailingAt(int failAt) : m_failAt(failAt) {}

  int calls() const { return m_calls; }
  static std::error_code fault() { return std::make_error_code(std::errc::no_space_on_device); }

  std::error_code inspect(const std::filesystem::path& state, ReplacedFileFacts& facts) override {
    if (next()) return fault();
    return system().inspect(state, facts);
  }
  std::error_code createNew(const std::filesystem::path& path, const ReplacedFileFacts& like,
                            std::unique_ptr<OpenFile>& file) override {
    if (next()) return fault();
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = system().createNew(path, like, real)) return code;
    file = std::make_unique<File>(*this, std::move(real));
    return {};
  }
  std::error_code replace(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    if (next()) return fault();
    return system().replace(from, to);
  }
  std::error_code flushFolder(const std::filesystem::path& folder) override {
    if (next()) return fault();
    return system().flushFolder(folder);
  }
  // Removing is how a failure cleans up: it never fails here.
  std::error_code remove(const std::filesystem::path& path) override {
    return system().remove(path);
  }

 private:
  class File final : public OpenFile {
   public:
    File(FailingAt& owner, std::unique_ptr<OpenFile> real)
        : m_owner(owner), m_real(std::move(real)) {}
    std::error_code size(std::uint64_t& bytes) override { return m_real->size(bytes); }
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& bytesRead) override {
      const bool fails = m_owner.next();
      const std::error_code code = m_real->readAt(offset, buffer, bytesRead);
      // A read back that differs from what was written is a fault the flush did not report.
      if (fails && !buffer.empty()) buffer[buffer.size() / 2] ^= 0x01;
      return code;
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& bytesWritten) override {
      if (m_owner.next()) {
        // Part of it lands, as when the device fills up.
        m_real->writeAt(offset, data.first(data.size() / 2), bytesWritten);
        return fault();
      }
      return m_real->writeAt(offset, data, bytesWritten);
    }
    std::error_code flush() override { return m_owner.next() ? fault() : m_real->flush(); }
    std::error_code close() override {
      const std::error_code code = m_real->close();
      return m_owner.next() ? fault() : code;
    }

   private:
    FailingAt& m_owner;
    std::unique_ptr<OpenFile> m_real;
  };

  static ReplacementFiles& system() { return systemReplacementFiles(); }
  bool next() { return m_calls++ == m_failAt; }

  int m_failAt;
  int m_calls = 0;
};

std::vector<std::filesystem::path> namesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

// A fault at any call before the rename leaves the state as it was and nothing beside it; once
// no call fails, the state holds the new bytes and keeps its permission bits. The name is one
// that no ANSI code page but the Cyrillic one can write.
TEST(WholeFile, AFaultAtAnyCallLeavesTheStateAsItWasAndNoStrayFile) {
  TempFolder folder;
  const Bytes old = randomBytes(300'000, 1);
  const Bytes fresh = randomBytes(290'000, 2);
  const std::filesystem::path name(u8"\u0438\u0433\u0440\u0430.state");
  const std::filesystem::path state = folder.file(name, old);
  using std::filesystem::perms;
  const perms kept = perms::owner_read | perms::owner_write | perms::group_read;
  std::filesystem::permissions(state, kept);
  for (int failAt = 0;; ++failAt) {
    SCOPED_TRACE("fault at call " + std::to_string(failAt));
    FailingAt files(failAt);
    const WholeFileOutcome outcome = replaceWholeFile(state, fresh, files);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::filesystem::path>{name});
    if (failAt >= files.calls()) {
      ASSERT_FALSE(outcome.code) << outcome.reason;
      EXPECT_EQ(readAll(state), fresh);
#ifndef _WIN32
      EXPECT_EQ(std::filesystem::status(state).permissions(), kept);
#endif
      break;
    }
    ASSERT_TRUE(outcome.code);
    if (outcome.replaced) {
      // Only the folder's flush comes after the rename.
      EXPECT_EQ(readAll(state), fresh);
      EXPECT_NE(outcome.reason.find("flushing its folder to the disk failed"), std::string::npos)
          << outcome.reason;
      testing::writeAll(state, old);
    } else {
      EXPECT_EQ(readAll(state), old);
      EXPECT_NE(outcome.reason.find("the file was not changed"), std::string::npos)
          << outcome.reason;
    }
  }
}

TEST(WholeFile, AStateWithOtherNamesIsRefusedAndNothingIsWritten) {
  TempFolder folder;
  const Bytes old = randomBytes(5'000, 3);
  const std::filesystem::path state = folder.file("game.state", old);
  std::filesystem::create_hard_link(state, folder.path() / "other name");
  const WholeFileOutcome outcome = replaceWholeFile(state, randomBytes(5'000, 4));
  EXPECT_EQ(outcome.code, FileErrc::OtherNames);
  EXPECT_NE(outcome.reason.find("other names (hard links)"), std::string::npos) << outcome.reason;
  EXPECT_EQ(readAll(state), old);
  EXPECT_EQ(readAll(folder.path() / "other name"), old);
  EXPECT_EQ(namesIn(folder.path()).size(), 2U);
}

#ifndef _WIN32
// A symbolic link keeps leading to the state, which the new file replaced where it lies; a file
// of the new file's name that is already there is someone else's and stays as it is.
TEST(WholeFile, TheNewFileTakesTheLinkedStatesPlaceAndLeavesATakenNameAlone) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "states");
  const std::filesystem::path real = folder.file("states/game.state", randomBytes(4'000, 5));
  const std::filesystem::path link = folder.path() / "link.state";
  std::filesystem::create_symlink(real, link);
  const Bytes taken{1, 2, 3};
  folder.file("states/.game.state.varnok-new", taken);
  const Bytes fresh = randomBytes(4'100, 6);

  const WholeFileOutcome outcome = replaceWholeFile(link, fresh);
  ASSERT_FALSE(outcome.code) << outcome.reason;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readAll(real), fresh);
  EXPECT_EQ(readAll(folder.path() / "states/.game.state.varnok-new"), taken);
  EXPECT_EQ(namesIn(folder.path() / "states").size(), 2U);
}

#endif

}  // namespace
}  // namespace varnok
