// The floor under a save's backup: the fewest plain POSIX calls that make the same copy of a state
// the editor makes, between two marks for strace (bench/save-and-idle.sh). Make or check the
// folder, create the copy new under a temporary name, write it, flush it, read it back and
// compare, rename it into place without replacing anything, list the folder to prune it. The
// state's bytes are read before the marks: the save that the backup comes before reads them
// anyway. Given a folder above FOLDER that exists, it first makes each folder between them, as
// the first backup ever must.
//   reference_backup STATE FOLDER [EXISTING_ANCESTOR]

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/system_call_marks.h"

namespace {

std::vector<unsigned char> readWhole(const char* path) {
  std::vector<unsigned char> bytes;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      bytes.clear();
  }
  ::close(fd);
  return bytes;
}

// One mkdir for each folder below ancestor and above folder, which backUp makes.
bool makeFolders(const std::filesystem::path& ancestor, const std::filesystem::path& folder) {
  const std::filesystem::path between = folder.parent_path().lexically_relative(ancestor);
  if (between == ".") return true;
  std::filesystem::path made = ancestor;
  for (const auto& part : between) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool backUp(const std::vector<unsigned char>& bytes, const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S %z", &local);
  const std::string stem = folder + "/state.gs0 " + stamp + " 3f2a91";
  const std::string partial = stem + ".1234abcd.partial", target = stem + ".bak";

  const int fd =
      ::open(partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return false;
  std::vector<unsigned char> back(bytes.size());
  const bool copied =
      ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
      ::fsync(fd) == 0 &&
      ::pread(fd, back.data(), back.size(), 0) == static_cast<ssize_t>(back.size()) &&
      back == bytes;
  if (::close(fd) != 0 || !copied ||
      ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    ::unlink(partial.c_str());
    return false;
  }

  // Pruning needs the names; with no more than the first copy and the newest 20, none goes.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::size_t backups = 0;
  while (const dirent* entry = ::readdir(dir))
    if (std::strstr(entry->d_name, ".bak") != nullptr) ++backups;
  ::closedir(dir);
  return backups > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: reference_backup STATE FOLDER [EXISTING_ANCESTOR]\n");
    return 2;
  }
  const std::vector<unsigned char> bytes = readWhole(argv[1]);
  if (bytes.empty()) return 1;
  varnok::bench::markSystemCalls("reference_backup", "begin");
  const bool made = (argc == 3 || makeFolders(argv[3], argv[2])) && backUp(bytes, argv[2]);
  varnok::bench::markSystemCalls("reference_backup", "end");
  return made ? 0 : 1;
}
