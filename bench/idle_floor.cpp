// The floor under the editor's idle: a bare window with a focused QLineEdit, whose cursor blinks,
// and nothing else (bench/save-and-idle.sh counts its system calls over a fixed window).

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  auto* box = new QLineEdit(&window);
  (new QVBoxLayout(&window))->addWidget(box);
  window.show();
  window.activateWindow();
  box->setFocus();
  return QApplication::exec();
}
