// The editor started as app/main.cpp starts it, ended at its first expose (with "--stay", left
// running).

#include <QApplication>

#include "bench/first_expose.h"
#include "savestate/editor_state.h"
#include "ui/frm_editor.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  varnok::EditorState state;
  varnok::frmEditor editor(state);
  if (!varnok::bench::staysAfterFirstExpose(argc, argv)) varnok::bench::stopAtFirstExpose(editor);
  editor.show();
  return QApplication::exec();
}
