// A bare window of the editor's client size, nothing in it, ended at its first expose (with
// "--stay", left running): the floor of the start under Wine, the least a Qt Widgets program
// shows.

#include <QApplication>
#include <QWidget>

#include "bench/first_expose.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(418, 428);
  if (!varnok::bench::staysAfterFirstExpose(argc, argv)) varnok::bench::stopAtFirstExpose(window);
  window.show();
  return QApplication::exec();
}
