#include "dialog_open.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) static_cast<void>(name)
#endif

namespace varnok::bench {

namespace {

using Clock = std::chrono::steady_clock;

// A dialog that never comes up would leave the program waiting for ever; valgrind is slow, so
// the limit is generous.
constexpr int GiveUpMs = 120'000;
// Time for what a shown or closed window leaves queued (deferred deletes, the dialog's settings,
// the directory listing of the last dialog) to run before the next press.
constexpr int SettleMs = 300;

// Ends the span at the first expose of any window but the main one, once it is painted: the
// expose is painted inside its own handling, so the end is queued behind it.
class DialogExposeWatch final : public QObject {
 public:
  explicit DialogExposeWatch(QWidget& window) : m_window(window) {}

  void arm(std::string name) {
    m_name = std::move(name);
    m_armed = true;
    m_seen = false;
    m_started = Clock::now();
  }
  bool seen() const { return m_seen; }
  const char* windowClass() const { return m_windowClass; }
  double elapsedMs() const { return std::chrono::duration<double, std::milli>(m_elapsed).count(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_armed || event->type() != QEvent::Expose) return false;
    auto* exposed = qobject_cast<QWindow*>(watched);
    if (exposed == nullptr || exposed == m_window.windowHandle() || !exposed->isExposed())
      return false;
    m_armed = false;
    QTimer::singleShot(0, this, [this, exposed] { end(exposed); });
    return false;
  }

 private:
  void end(QWindow* exposed) {
    CALLGRIND_TOGGLE_COLLECT;
    m_elapsed = Clock::now() - m_started;
    CALLGRIND_DUMP_STATS_AT(m_name.c_str());
    m_seen = true;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != exposed) continue;
      m_windowClass = top->metaObject()->className();
      if (auto* dialog = qobject_cast<QDialog*>(top))
        dialog->reject();
      else
        top->close();
    }
  }

  QWidget& m_window;
  std::string m_name;
  bool m_armed = false;
  bool m_seen = false;
  const char* m_windowClass = "";
  Clock::time_point m_started;
  Clock::duration m_elapsed{};
};

void waitUntilActive(QWidget& window) {
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) {
    std::fprintf(stderr, "the window did not become active\n");
    std::exit(1);
  }
  QTest::qWait(SettleMs);
}

}  // namespace

QString loadDialogFilter() { return QStringLiteral("Genecyst States (*.gs*)"); }

int measureDialogOpens(QWidget& window, int opens) {
  QTimer::singleShot(GiveUpMs, [] {
    std::fprintf(stderr, "no dialog was painted within %d ms\n", GiveUpMs);
    std::_Exit(1);
  });
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "the window was not exposed\n");
    return 1;
  }
  DialogExposeWatch watch(window);
  QCoreApplication::instance()->installEventFilter(&watch);
  std::vector<std::pair<double, std::string>> opened;
  for (int open = 1; open <= opens; ++open) {
    waitUntilActive(window);
    QWindow* handle = window.windowHandle();
    // The key press is the platform's: through the window, the shortcut map and the menu's
    // action, as a key from the display arrives. Ctrl goes down first, outside the span.
    qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::processEvents();
    watch.arm("open" + std::to_string(open));
    CALLGRIND_TOGGLE_COLLECT;
    // The dialog is modal: this returns once the watch has cancelled it.
    qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    if (!watch.seen()) {
      CALLGRIND_TOGGLE_COLLECT;
      std::fprintf(stderr, "Ctrl+O opened no window\n");
      return 1;
    }
    qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    opened.emplace_back(watch.elapsedMs(), watch.windowClass());
  }
  QCoreApplication::instance()->removeEventFilter(&watch);
  for (std::size_t i = 0; i < opened.size(); ++i)
    std::printf("open%zu_ms %.2f %s\n", i + 1, opened[i].first, opened[i].second.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace varnok::bench
