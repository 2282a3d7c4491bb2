// A bare main window with the editor's menu bar, ended at its first expose: the floor of the
// editor's start.

#include <QApplication>

#include "bench/bare_widgets.h"
#include "bench/first_expose.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::bench::BareMainWindow window;
  varnok::bench::stopAtFirstExpose(window);
  window.show();
  return QApplication::exec();
}
