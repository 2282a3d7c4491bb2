#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "file_change_notifier.h"

namespace varnok {

namespace {

// What is done to the file itself; the folder's events tell of a file put in its place.
constexpr std::uint32_t FileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t FolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

}  // namespace

// One inotify descriptor with a watch on the file and one on its folder. The descriptor never
// blocks: the notifier reads it only when the event loop says it holds events.
class FileChangeNotifier::Watch {
 public:
  explicit Watch(FileChangeNotifier& owner)
      : m_owner(owner), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd < 0) return;  // out of descriptors or watches: the file goes unfollowed, as before
    m_events.emplace(m_fd, QSocketNotifier::Read);
    QObject::connect(&*m_events, &QSocketNotifier::activated, &owner, [this] { readEvents(); });
  }
  ~Watch() {
    m_events.reset();  // before the descriptor it listens on goes
    if (m_fd >= 0) ::close(m_fd);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  void watch(const std::filesystem::path& path) {
    if (m_fd < 0) return;
    forget(m_fileWatch);
    forget(m_folderWatch);
    m_path = path;
    m_name = path.filename().native();
    // The folder as the kernel finds it from the path: "link/.." is the folder above the link's
    // target, where the file the load opened lives, not the one the text names.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    m_folderWatch = ::inotify_add_watch(m_fd, folder.c_str(), FolderEvents);
    watchTheFile();
  }

 private:
  void forget(int& watch) {
    if (watch >= 0) ::inotify_rm_watch(m_fd, watch);
    watch = -1;
  }

  // The file now at the path, which after a rename or a new file there is another than before;
  // nothing when no regular file is there, until one is put there. A link to /dev/null would
  // otherwise tell of every write any program makes to it.
  void watchTheFile() {
    struct stat info {};
    const bool regular = ::stat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const int now = regular ? ::inotify_add_watch(m_fd, m_path.c_str(), FileEvents) : -1;
    if (now != m_fileWatch && m_fileWatch != m_folderWatch) forget(m_fileWatch);
    m_fileWatch = now;
  }

  void readEvents() {
    bool changed = false;
    bool anotherFile = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        at += static_cast<ssize_t>(sizeof event + event.len);
        if (event.mask & IN_Q_OVERFLOW) {
          // Events were lost: any of them may have been the file's.
          changed = anotherFile = true;
        } else if (event.wd == m_fileWatch) {
          changed = true;
          if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) anotherFile = true;
          if (event.mask & IN_IGNORED) m_fileWatch = -1;  // the kernel dropped it already
        } else if (event.wd == m_folderWatch) {
          if (event.mask & IN_IGNORED) m_folderWatch = -1;
          // The folder's other files (the emulator's other slots, its pictures) are none of the
          // watch's business.
          if (event.len != 0 && m_name == name) changed = anotherFile = true;
        }
      }
    }
    if (anotherFile) watchTheFile();
    if (changed) emit m_owner.changed();
  }

  FileChangeNotifier& m_owner;
  int m_fd;
  std::optional<QSocketNotifier> m_events;
  std::filesystem::path m_path;
  std::string m_name;
  int m_fileWatch = -1;
  int m_folderWatch = -1;
};

FileChangeNotifier::FileChangeNotifier(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<Watch>(*this)) {}

FileChangeNotifier::~FileChangeNotifier() = default;

void FileChangeNotifier::watch(const std::filesystem::path& path) { m_watch->watch(path); }

}  // namespace varnok
