#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

namespace varnok {

// Says when something may have happened to one file: a write into it, a change of its
// attributes, the file taken away, or another one put in its place. The path is watched as the
// system opens it (its folder as the kernel resolves it, the name's bytes as they are), so it is
// the same file a load of that path reads. Other files of the folder say nothing, where the
// system tells which name changed.
class FileChangeNotifier : public QObject {
  Q_OBJECT

 public:
  explicit FileChangeNotifier(QObject* parent = nullptr);
  ~FileChangeNotifier() override;
  FileChangeNotifier(const FileChangeNotifier&) = delete;
  FileChangeNotifier& operator=(const FileChangeNotifier&) = delete;

  // Watches path and its folder from now on, and nothing watched before.
  void watch(const std::filesystem::path& path);

 signals:
  // Once for one or more events that came together; what the file holds is for the caller to see.
  void changed();

 private:
  class Watch;  // the system's own watch, one per platform
  std::unique_ptr<Watch> m_watch;
};

}  // namespace varnok
