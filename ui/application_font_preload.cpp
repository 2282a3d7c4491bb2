#include "application_font_preload.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QTimer>
#include <QWidget>

namespace varnok {

namespace {

// Waits for the window's first paint event; the load is queued behind it, so the frame goes out
// first.
class FirstPaintWatch final : public QObject {
 public:
  explicit FirstPaintWatch(QWidget& window) : QObject(&window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        static_cast<void>(QFontMetrics(QApplication::font()).height());
        deleteLater();
      });
    }
    return false;
  }
};

}  // namespace

void preloadApplicationFontAfterFirstPaint(QWidget& window) {
  window.installEventFilter(new FirstPaintWatch(window));
}

}  // namespace varnok
