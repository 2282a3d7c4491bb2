// The floor of the editor's Load dialog: a bare main window with the editor's menu bar whose
// Load action makes the same call the editor's dialog makes (same filter, no folder or file
// before the first choice), measured the same way.
//   open_dialog_bare            the first open
//   open_dialog_bare --second   the first open, cancelled, then the second

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QFileDialog>

#include "bench/bare_widgets.h"
#include "bench/dialog_open.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::bench::BareMainWindow window;
  QString chosen;
  QObject::connect(window.loadAction(), &QAction::triggered, &window, [&] {
    const QString picked =
        QFileDialog::getOpenFileName(&window, QString(), chosen, varnok::bench::loadDialogFilter());
    if (!picked.isEmpty()) chosen = picked;
  });
  const bool second = argc > 1 && std::strcmp(argv[1], "--second") == 0;
  return varnok::bench::measureDialogOpens(window, second ? 2 : 1);
}
