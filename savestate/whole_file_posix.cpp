/*
 * Supplies the POSIX calls that replaceWholeFile works through: facts about the state, the rename
 * that swaps the new file in, and the folder flush after it. System failures come back as error
 * codes, and an empty code means success. One object without fields serves every caller.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "whole_file.h"

namespace varnok {

namespace {

// Call it straight after the failed call, since a later one may overwrite errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

class PosixReplacementFiles final : public ReplacementFiles {
 public:
  std::error_code inspect(const std::filesystem::path& state, ReplacedFileFacts& facts) override {
    struct stat info {};
    if (::stat(state.c_str(), &info) != 0) return lastError();
    if (!S_ISREG(info.st_mode)) return FileErrc::NotRegularFile;
    // stat has followed any link, so both facts and name are the target's; renaming over the
    // link's own name would replace the link.
    char* resolved = ::realpath(state.c_str(), nullptr);
    if (resolved == nullptr) return lastError();
    facts.target = resolved;
    std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
    facts.links = info.st_nlink;
    // The mask drops the file type bits: 0100644 becomes 0644.
    facts.permissions = info.st_mode & 07777;
    return {};
  }

  std::error_code createNew(const std::filesystem::path& path, const ReplacedFileFacts& like,
                            std::unique_ptr<OpenFile>& file) override {
    return createNewSystemFile(path, like.permissions, file);
  }

  std::error_code replace(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    return {};
  }

  std::error_code flushFolder(const std::filesystem::path& folder) override {
    int fd = -1;
    do {
      fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    // The flush's error is taken before close, which can change errno.
    const std::error_code code = ::fsync(fd) != 0 ? lastError() : std::error_code();
    ::close(fd);
    return code;
  }

  std::error_code remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return lastError();
    return {};
  }
};

}  // namespace

ReplacementFiles& systemReplacementFiles() {
  static PosixReplacementFiles files;
  return files;
}

}  // namespace varnok
