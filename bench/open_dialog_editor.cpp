// The editor as app/main.cpp makes it; Ctrl+O opens its Load dialog, measured from the key press
// to the dialog's first painted frame.
//   open_dialog_editor            the first open
//   open_dialog_editor --second   the first open, cancelled, then the second

#include <cstdio>
#include <cstring>

#include <QApplication>

#include "bench/dialog_open.h"
#include "savestate/editor_state.h"
#include "ui/frm_editor.h"
#include "ui/open_dialog.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::EditorState state;
  varnok::frmEditor editor(state);
  const auto* dialog = editor.findChild<varnok::OpenDialog*>(QStringLiteral("OSdlg"));
  if (dialog == nullptr ||
      varnok::OpenDialog::qtFilter(dialog->Filter) != varnok::bench::loadDialogFilter()) {
    std::fprintf(stderr, "the editor's Load filter is not the one the bare dialog is given\n");
    return 1;
  }
  const bool second = argc > 1 && std::strcmp(argv[1], "--second") == 0;
  return varnok::bench::measureDialogOpens(editor, second ? 2 : 1);
}
