// The system calls of a save made as the window makes it, its backup included: the first save of
// a run and two later ones, with the money switch off and then on, each between two marks for
// strace (bench/save-and-idle.sh). The backups go to a temporary folder; the states are copies of
// the demo.
//   save_calls DEMO_STATE

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/system_call_marks.h"
#include "savestate/backups.h"
#include "savestate/editor_state.h"
#include "ui/frm_editor.h"
#include "ui/state_file_watcher.h"

namespace {

using namespace varnok;
using bench::markSystemCalls;

void saveBetweenMarks(QAction& save, const char* figure) {
  markSystemCalls(figure, "begin");
  save.trigger();
  markSystemCalls(figure, "end");
}

// What follows a save once the event loop runs: the watch sees the editor's own write and, after
// the settle time, looks whether the file holds what the save left.
void watchBetweenMarks(const char* figure) {
  QEventLoop loop;
  QTimer::singleShot(StateFileSettleTime + std::chrono::milliseconds(300), &loop,
                     &QEventLoop::quit);
  markSystemCalls(figure, "begin");
  loop.exec();
  markSystemCalls(figure, "end");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_calls DEMO_STATE\n");
    return 2;
  }
  const QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  const std::filesystem::path off = folder / "money-off.gs0", on = folder / "money-on.gs0";
  std::filesystem::copy_file(argv[1], off);
  std::filesystem::copy_file(argv[1], on);
  std::filesystem::create_directory(folder / "backups");

  EditorState state;
  frmEditor editor(state);
  editor.setBackups(StateBackups(folder / "backups"));
  QAction* save = editor.findChild<QAction*>(QStringLiteral("mnuFileSave"));
  QAction* money = editor.findChild<QAction*>(QStringLiteral("mnuMoney"));

  editor.LoadFile(off);
  saveBetweenMarks(*save, "first_save");
  saveBetweenMarks(*save, "second_save");
  saveBetweenMarks(*save, "third_save");
  watchBetweenMarks("watch_after_save");
  // Another file loaded starts its run again: its first save copies it.
  money->trigger();
  editor.LoadFile(on);
  saveBetweenMarks(*save, "first_save_money");
  saveBetweenMarks(*save, "second_save_money");
  saveBetweenMarks(*save, "third_save_money");

  const std::size_t made =
      listBackups(folder / "backups", off).size() + listBackups(folder / "backups", on).size();
  if (made != 2) {
    std::fprintf(stderr, "save_calls: %zu backups made, 2 expected\n", made);
    return 1;
  }
  return 0;
}
