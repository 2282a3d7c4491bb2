// A bare main window with the editor's menu bar as a program of its own: the least a Qt Widgets
// program packed for Windows holds.

#include <QApplication>

#include "bench/bare_widgets.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::bench::BareMainWindow window;
  window.show();
  return QApplication::exec();
}
