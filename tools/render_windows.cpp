// Renders the editor with a state loaded, and the About window, to PNG files: the pictures in
// docs/ come from here.
//   render_windows <state.gs*> <tab 1-30> <editor.png> <about.png>

#include <iostream>

#include <QApplication>
#include <QTimer>

#include "savestate/editor_state.h"
#include "ui/frm_about.h"
#include "ui/frm_editor.h"
#include "ui/open_dialog.h"
#include "ui/tab_strip.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 5) {
    std::cerr << "usage: render_windows <state> <tab> <editor.png> <about.png>\n";
    return 2;
  }
  const QString state = QString::fromLocal8Bit(argv[1]);
  varnok::EditorState editorState;
  varnok::frmEditor editor(editorState);
  editor.OSdlg().setChooser([state](QWidget*, const QString&, const QString&) { return state; });
  editor.show();
  editor.findChild<QAction*>(QStringLiteral("mnuFileLoad"))->trigger();
  editor.findChild<varnok::TabStrip*>(QStringLiteral("tbsOptions"))
      ->selectByUser(QString::fromLocal8Bit(argv[2]).toInt());
  QApplication::processEvents();
  if (!editor.grab().save(QString::fromLocal8Bit(argv[3]))) return 1;

  varnok::frmAbout about(&editor);
  about.show();
  QApplication::processEvents();
  return about.grab().save(QString::fromLocal8Bit(argv[4])) ? 0 : 1;
}
