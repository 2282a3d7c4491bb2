#include "state_file_watcher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace varnok {

StateFileWatcher::StateFileWatcher(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("stateFileWatcher"));
  m_settle.setSingleShot(true);
  m_settle.setInterval(StateFileSettleTime);
  connect(&m_settle, &QTimer::timeout, this, [this] { settled(); });
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { somethingMoved(); });
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { somethingMoved(); });
}

void StateFileWatcher::follow(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (absolute != m_path) {
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_path = absolute;
  }
  m_settle.stop();
  watchAgain();
  takeAsSeen();
}

void StateFileWatcher::takeAsSeen() {
  m_seen = fingerprint();
  m_toldAgain = false;
}

void StateFileWatcher::takeAsSeen(std::span<const std::uint8_t> fileBytes) {
  m_seen = QCryptographicHash::hash(
      QByteArrayView(fileBytes.data(), static_cast<qsizetype>(fileBytes.size())),
      QCryptographicHash::Sha1);
  m_toldAgain = false;
}

void StateFileWatcher::checkAgainLater() {
  m_toldAgain = true;
  m_settle.start();
}

StateFileWatcher::Fingerprint StateFileWatcher::fingerprint() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash digest(QCryptographicHash::Sha1);
  if (!digest.addData(&file)) return std::nullopt;
  return digest.result();
}

// Every write, truncation or rename starts the wait again, so only the last one counts.
void StateFileWatcher::somethingMoved() {
  watchAgain();
  m_settle.start();
}

void StateFileWatcher::settled() {
  // The path may name another file than the one watched so far, one put in its place while the
  // old one is still open somewhere.
  if (m_watcher.files().contains(m_path)) m_watcher.removePath(m_path);
  watchAgain();
  const Fingerprint now = fingerprint();
  if (now == m_seen && !m_toldAgain) return;  // the editor's own save, or another file's change
  m_seen = now;
  m_toldAgain = false;
  emit changedOnDisk();
}

// A file replaced by a rename is a new file, which the watch on the old one no longer sees.
void StateFileWatcher::watchAgain() {
  if (m_path.isEmpty()) return;
  const QString folder = QFileInfo(m_path).absolutePath();
  if (!m_watcher.directories().contains(folder)) m_watcher.addPath(folder);
  if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path)) m_watcher.addPath(m_path);
}

}  // namespace varnok
