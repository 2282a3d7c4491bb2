/*
 * Ends a start-up measurement from inside the event loop: a filter on the application waits for
 * the window's expose, then a queued call reports memory and process age and exits. The option
 * helpers let a program choose to run on instead.
 */
#include "first_expose.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "process_age.h"

namespace varnok::bench {

namespace {

long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  // strtol skips the blanks after the six characters of the label and stops at the unit; without
  // such a line the result is -1.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The expose is painted inside its own handling, so the stop is queued behind it.
class ExposeWatch final : public QObject {
 public:
  explicit ExposeWatch(QWidget& window) : m_window(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched == m_window.windowHandle() &&
        m_window.windowHandle()->isExposed()) {
      QTimer::singleShot(0, [] {
        std::fprintf(stderr, "peak_rss_kib %ld\nstart_ms %.1f\n", peakResidentKib(),
                     processAgeMs());
        std::fflush(stderr);
        // _Exit runs no destructors and need not flush streams, hence the fflush before it.
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  QWidget& m_window;
};

}  // namespace

void stopAtFirstExpose(QWidget& window) {
  // The watch keeps a reference, so the window must outlive the event loop.
  QCoreApplication::instance()->installEventFilter(new ExposeWatch(window));
}

bool hasOption(int argc, char* argv[], const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

bool staysAfterFirstExpose(int argc, char* argv[]) { return hasOption(argc, argv, "--stay"); }

}  // namespace varnok::bench
