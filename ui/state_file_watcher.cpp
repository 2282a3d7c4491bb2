#include "state_file_watcher.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace varnok {

StateFileWatcher::StateFileWatcher(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("stateFileWatcher"));
  m_settle.setSingleShot(true);
  m_settle.setInterval(StateFileSettleTime);
  connect(&m_settle, &QTimer::timeout, this, [this] { settled(); });
}

// Made when a file is first followed: until a state is loaded there is nothing to watch, and the
// system's watch and its notifier would only cost the start.
QFileSystemWatcher& StateFileWatcher::watcher() {
  if (!m_watch) {
    m_watch.emplace();
    connect(&*m_watch, &QFileSystemWatcher::fileChanged, this, [this] { somethingMoved(); });
    connect(&*m_watch, &QFileSystemWatcher::directoryChanged, this, [this] { somethingMoved(); });
  }
  return *m_watch;
}

void StateFileWatcher::follow(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (absolute != m_path) {
    QFileSystemWatcher& watch = watcher();
    if (!watch.files().isEmpty()) watch.removePaths(watch.files());
    if (!watch.directories().isEmpty()) watch.removePaths(watch.directories());
    m_path = absolute;
  }
  m_settle.stop();
  watchAgain();
  takeAsSeen();
}

void StateFileWatcher::takeAsSeen() {
  m_seen = contents();
  m_toldAgain = false;
}

void StateFileWatcher::takeAsSeen(std::span<const std::uint8_t> fileBytes) {
  const auto size = static_cast<qsizetype>(fileBytes.size());
  // Saves in a row leave a file of the same length: its bytes go where the last ones were, and a
  // save asks the system for no memory.
  if (!m_seen || m_seen->size() != size) m_seen = QByteArray(size, Qt::Uninitialized);
  std::memcpy(m_seen->data(), fileBytes.data(), fileBytes.size());
  m_toldAgain = false;
}

void StateFileWatcher::checkAgainLater() {
  m_toldAgain = true;
  m_settle.start();
}

StateFileWatcher::Contents StateFileWatcher::contents() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

// Every write, truncation or rename starts the wait again, so only the last one counts.
void StateFileWatcher::somethingMoved() {
  watchAgain();
  m_settle.start();
}

void StateFileWatcher::settled() {
  // The path may name another file than the one watched so far, one put in its place while the
  // old one is still open somewhere.
  if (watcher().files().contains(m_path)) watcher().removePath(m_path);
  watchAgain();
  const Contents now = contents();
  if (now == m_seen && !m_toldAgain) return;  // the editor's own save, or another file's change
  m_seen = now;
  m_toldAgain = false;
  emit changedOnDisk();
}

// A file replaced by a rename is a new file, which the watch on the old one no longer sees.
void StateFileWatcher::watchAgain() {
  if (m_path.isEmpty()) return;
  const QString folder = QFileInfo(m_path).absolutePath();
  QFileSystemWatcher& watch = watcher();
  if (!watch.directories().contains(folder)) watch.addPath(folder);
  if (!watch.files().contains(m_path) && QFileInfo::exists(m_path)) watch.addPath(m_path);
}

}  // namespace varnok
