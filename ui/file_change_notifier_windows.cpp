#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QString>

#include "file_change_notifier.h"

namespace varnok {

namespace {

// The path's UTF-16 as it is, unpaired surrogates and all, so the watch names the file the load
// opened.
QString wideName(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

// What the folder's listing tells of the file without opening it.
struct Look {
  bool exists = false;
  qint64 size = 0;
  QDateTime written;
  QDateTime made;
  friend bool operator==(const Look&, const Look&) = default;
};

Look lookAt(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified(), info.birthTime()};
}

}  // namespace

// Qt's watch, which on Windows watches the folder and compares the files it was given. A change
// to the folder says which file it was only through that comparison, so the notifier makes its
// own: a look at the file's entry, which opens nothing.
class FileChangeNotifier::Watch {
 public:
  explicit Watch(FileChangeNotifier& owner) : m_owner(owner) {
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &owner, [this] { changed(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &owner, [this] {
      if (lookAt(m_file) != m_look) changed();
    });
  }

  void watch(const std::filesystem::path& path) {
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_file = wideName(path);
    m_watcher.addPath(wideName(path.has_parent_path() ? path.parent_path() : "."));
    watchTheFile();
  }

 private:
  void changed() {
    watchTheFile();
    emit m_owner.changed();
  }

  // Qt stops watching a file that is taken away; the one put in its place is watched anew.
  void watchTheFile() {
    m_look = lookAt(m_file);
    if (m_look.exists && !m_watcher.files().contains(m_file)) m_watcher.addPath(m_file);
  }

  FileChangeNotifier& m_owner;
  QFileSystemWatcher m_watcher;
  QString m_file;
  Look m_look;
};

FileChangeNotifier::FileChangeNotifier(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<Watch>(*this)) {}

FileChangeNotifier::~FileChangeNotifier() = default;

void FileChangeNotifier::watch(const std::filesystem::path& path) { m_watch->watch(path); }

}  // namespace varnok
