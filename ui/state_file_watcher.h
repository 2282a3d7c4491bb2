#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "savestate/state_fingerprint.h"

namespace varnok {

// How long a changed state file must stay still before it counts as changed: an emulator writes
// its state in several pieces, and a load in between would read half of it.
inline constexpr std::chrono::milliseconds StateFileSettleTime{500};

// Follows one state file on disk and says when something other than the editor changed it. The
// folder is watched too, so a file put in the state's place by a rename is followed as well.
class StateFileWatcher : public QObject {
  Q_OBJECT

 public:
  explicit StateFileWatcher(QObject* parent = nullptr);

  // Follows path from now on; what it holds now is what the editor knows of it.
  void follow(const QString& path);
  // The file as it is now is the editor's own doing (a save, a load of it), not a change.
  void takeAsSeen();
  // The same, when the editor knows what the file holds, whole: a save that went through.
  void takeAsSeen(std::span<const std::uint8_t> fileBytes);
  void takeAsSeen(const StateFingerprint&) { takeAsSeen(); }
  // Looks again after the settle time, for a change the editor could not take up just now.
  void checkAgainLater();

  const QString& path() const { return m_path; }
  // Tests wait less; the program always uses StateFileSettleTime.
  void setSettleTime(std::chrono::milliseconds settle) { m_settle.setInterval(settle); }

 signals:
  // The file differs from what the editor last saw and has been still for the settle time. Said
  // once for each change.
  void changedOnDisk();

 private:
  // What the file holds, byte for byte: clocks on disk are too coarse to tell two writes in one
  // moment apart, and a file whose bytes came back as they were has not changed. A state is
  // 140 KB; comparing its bytes costs a fraction of what a digest of them would.
  using Contents = std::optional<QByteArray>;
  Contents contents() const;
  void somethingMoved();
  void settled();
  void watchAgain();
  QFileSystemWatcher& watcher();

  std::optional<QFileSystemWatcher> m_watch;  // made on first use
  QTimer m_settle;
  QString m_path;
  Contents m_seen;
  bool m_toldAgain = false;  // the next settle tells of the change even if the file stays as seen
};

}  // namespace varnok
