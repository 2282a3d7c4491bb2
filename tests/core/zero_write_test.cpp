#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "savestate/state_file.h"
#include "temp_state_file.h"

namespace {

std::atomic<bool> acceptNothing{false};

}  // namespace

// This program's own pwrite, in place of the C library's: while acceptNothing is set it takes no
// byte and reports no error, as a device that makes no progress does.
extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
  if (acceptNothing) return 0;
  return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, data, count, offset));
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
  return pwrite(fd, data, count, offset);
}

namespace varnok {
namespace {

using testing::Bytes;
using testing::readAll;
using testing::stateBytes;
using testing::TempFolder;

TEST(ZeroByteWrite, IsAnErrorAndTheSaveEndsWithTheFileUnchanged) {
  TempFolder folder;
  const Bytes bytes = stateBytes(72'400, 28);
  const auto path = folder.file("state.gs0", bytes);
  EditorState state;
  LoadState(state, path);
  state.Party[4].Level ^= 0xFF;

  acceptNothing = true;
  auto save = std::async(std::launch::async, [&]() -> std::error_code {
    try {
      SaveState(state, path);
    } catch (const StateFileError& error) {
      return error.code();
    }
    return {};
  });
  const bool ended = save.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  acceptNothing = false;  // lets a hung save finish, so the test can report it
  ASSERT_TRUE(ended) << "the save kept asking to write";
  EXPECT_EQ(save.get(), FileErrc::NothingWritten);
  EXPECT_EQ(readAll(path), bytes);

  SaveState(state, path);
  EXPECT_EQ(readAll(path)[fileOffset(4, 11)], bytes[fileOffset(4, 11)] ^ 0xFF);
}

}  // namespace
}  // namespace varnok
