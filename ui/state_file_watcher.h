#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "savestate/file_system.h"
#include "savestate/state_fingerprint.h"

namespace varnok {

class FileChangeNotifier;

// How long a changed state file must stay still before it counts as changed: an emulator writes
// its state in several pieces, and a load in between would read half of it.
inline constexpr std::chrono::milliseconds StateFileSettleTime{500};

// Follows one state file on disk and says when something other than the editor changed it. The
// folder is watched too, so a file put in the state's place by a rename is followed as well.
// What it compares is the file's fingerprint, read through the file layer: a few kilobytes
// whatever stands at the path, and nothing at all that could block.
class StateFileWatcher : public QObject {
  Q_OBJECT

 public:
  explicit StateFileWatcher(QObject* parent = nullptr);
  ~StateFileWatcher() override;
  StateFileWatcher(const StateFileWatcher&) = delete;
  StateFileWatcher& operator=(const StateFileWatcher&) = delete;

  // Follows path, exactly as the load opened it, from now on. asLoaded is what the load's own
  // read found: a change made since then is the emulator's, and is told.
  void follow(const std::filesystem::path& path, const StateFingerprint& asLoaded);
  // The file holds what the editor left in it: a save that went through, a reload.
  void takeAsSeen(const StateFingerprint& left);
  // The file as it is now is the editor's own doing, when the editor cannot say what it left.
  void takeAsSeen();
  // Looks again after the settle time, for a change the editor could not take up just now.
  void checkAgainLater();

  const std::filesystem::path& path() const { return m_path; }
  // Tests wait less; the program always uses StateFileSettleTime.
  void setSettleTime(std::chrono::milliseconds settle) { m_settle.setInterval(settle); }
  // Tests put a file layer with faults in; the watcher keeps only a reference.
  void setFileSystem(FileSystem& files) { m_files = &files; }

 signals:
  // The file differs from what the editor last saw and has been still for the settle time. Said
  // once for each change.
  void changedOnDisk();

 private:
  // Nothing when no regular file can be read at the path: a file taken away, a pipe put there.
  using Seen = std::optional<StateFingerprint>;
  Seen now() const;
  void settled();

  // Made at the first follow: until a state is loaded there is nothing to watch, and the system's
  // watch would only cost the start.
  std::unique_ptr<FileChangeNotifier> m_notifier;
  QTimer m_settle;
  FileSystem* m_files = &systemFileSystem();
  std::filesystem::path m_path;
  Seen m_seen;
  bool m_toldAgain = false;  // the next settle tells of the change even if the file stays as seen
};

}  // namespace varnok
