#include "window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace varnok {

namespace {

int placedStart(int frameLength, int areaStart, int areaLength) {
  if (frameLength >= areaLength) return areaStart;
  return areaStart + (areaLength - frameLength) / 2;
}

// Lives on the window until the window system has put a frame around it.
class FramePlacement final : public QObject {
 public:
  explicit FramePlacement(QWidget& window) : QObject(&window), m_window(window) {
    place();
    if (framed()) {
      deleteLater();
      return;
    }
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &m_window) return false;
    if (event->type() == QEvent::Hide) {
      finish();
    } else if (!m_queued && m_window.frameGeometry().size() != m_placedFrame) {
      // X11 brings the frame's size with no event of its own, often while the window paints:
      // the window is moved once that event is done.
      m_queued = true;
      QTimer::singleShot(0, this, [this] { placeAgain(); });
    }
    return false;
  }

 private:
  void place() {
    const QScreen* screen = m_window.screen();
    if (screen == nullptr) return;
    m_placedFrame = m_window.frameGeometry().size();
    // A top-level widget's position is that of its frame.
    m_window.move(placedFrameTopLeft(m_placedFrame, screen->availableGeometry()));
  }

  void placeAgain() {
    m_queued = false;
    place();
    if (framed()) finish();
  }

  bool framed() const { return m_placedFrame != m_window.size(); }

  void finish() {
    m_window.removeEventFilter(this);
    deleteLater();
  }

  QWidget& m_window;
  QSize m_placedFrame;
  bool m_queued = false;
};

}  // namespace

QPoint placedFrameTopLeft(QSize frame, const QRect& available) {
  return {placedStart(frame.width(), available.left(), available.width()),
          placedStart(frame.height(), available.top(), available.height())};
}

void placeOnScreen(QWidget& window) { new FramePlacement(window); }

}  // namespace varnok
