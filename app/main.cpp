#include <QApplication>

#include "savestate/editor_state.h"
#include "ui/frm_editor.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::EditorState state;
  varnok::frmEditor editor(state);
  editor.show();
  return QApplication::exec();
}
