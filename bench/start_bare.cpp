// A bare main window with the editor's menu bar, ended at its first expose (with "--stay", left
// running): the anchor of the start's figures.

#include <QApplication>

#include "bench/bare_widgets.h"
#include "bench/first_expose.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::bench::BareMainWindow window;
  if (!varnok::bench::staysAfterFirstExpose(argc, argv)) varnok::bench::stopAtFirstExpose(window);
  window.show();
  return QApplication::exec();
}
