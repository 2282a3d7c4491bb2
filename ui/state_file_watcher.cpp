#include "state_file_watcher.h"

#include "file_change_notifier.h"

namespace varnok {

StateFileWatcher::StateFileWatcher(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("stateFileWatcher"));
  m_settle.setSingleShot(true);
  m_settle.setInterval(StateFileSettleTime);
  connect(&m_settle, &QTimer::timeout, this, [this] { settled(); });
}

StateFileWatcher::~StateFileWatcher() = default;

void StateFileWatcher::follow(const std::filesystem::path& path, const StateFingerprint& asLoaded) {
  if (!m_notifier) {
    m_notifier = std::make_unique<FileChangeNotifier>();
    // Every write, truncation or rename starts the wait again, so only the last one counts.
    connect(m_notifier.get(), &FileChangeNotifier::changed, this, [this] { m_settle.start(); });
  }
  m_settle.stop();
  m_path = path;
  m_seen = asLoaded;
  m_toldAgain = false;
  m_notifier->watch(m_path);
  // The emulator may have saved between the load's read and the watch's start, which no event
  // tells of.
  if (now() != m_seen) m_settle.start();
}

void StateFileWatcher::takeAsSeen(const StateFingerprint& left) {
  if (m_path.empty()) return;
  m_seen = left;
  m_toldAgain = false;
}

void StateFileWatcher::takeAsSeen() {
  if (m_path.empty()) return;
  m_seen = now();
  m_toldAgain = false;
}

void StateFileWatcher::checkAgainLater() {
  if (m_path.empty()) return;
  m_toldAgain = true;
  m_settle.start();
}

StateFileWatcher::Seen StateFileWatcher::now() const { return readFingerprint(m_path, *m_files); }

void StateFileWatcher::settled() {
  const Seen seen = now();
  if (seen == m_seen && !m_toldAgain) return;  // the editor's own save, or a write of the same
  m_seen = seen;
  m_toldAgain = false;
  emit changedOnDisk();
}

}  // namespace varnok
