// The system calls of a save made as the window makes it, its backup included: the first save of
// the program's run and two later ones, each between two marks for strace
// (bench/save-and-idle.sh), and what the watch does after them; then SaveState alone, the save's
// own calls. The backups go to a temporary folder; the states are copies of the demo.
//   save_calls DEMO_STATE [money]    money: with the money switch on from the start

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/system_call_marks.h"
#include "savestate/backups.h"
#include "savestate/editor_state.h"
#include "savestate/state_file.h"
#include "ui/frm_editor.h"
#include "ui/state_file_watcher.h"

namespace {

using namespace varnok;

class MoneySwitchOnHost final : public StateFileHost {
 public:
  bool moneySwitchOn() const override { return true; }
};

// Marks one figure's calls; its name ends in "_money" when the switch is on.
class Figure {
 public:
  Figure(const char* name, bool money) : m_name(std::string(name) + (money ? "_money" : "")) {
    bench::markSystemCalls(m_name.c_str(), "begin");
  }
  ~Figure() { bench::markSystemCalls(m_name.c_str(), "end"); }
  Figure(const Figure&) = delete;
  Figure& operator=(const Figure&) = delete;

 private:
  std::string m_name;
};

// What follows a save once the event loop runs: the watch sees the editor's own write and, after
// the settle time, looks whether the file holds what the save left.
void waitForTheWatch() {
  QEventLoop loop;
  QTimer::singleShot(StateFileSettleTime + std::chrono::milliseconds(300), &loop,
                     &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const bool money = argc == 3 && std::strcmp(argv[2], "money") == 0;
  if (argc != 2 && !money) {
    std::fprintf(stderr, "usage: save_calls DEMO_STATE [money]\n");
    return 2;
  }
  const QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  const std::filesystem::path path = folder / "state.gs0", alone = folder / "alone.gs0";
  for (const auto& copy : {path, alone}) std::filesystem::copy_file(argv[1], copy);
  std::filesystem::create_directory(folder / "backups");

  EditorState state;
  frmEditor editor(state);
  editor.setBackups(StateBackups(folder / "backups"));
  QAction* save = editor.findChild<QAction*>(QStringLiteral("mnuFileSave"));
  if (money) editor.findChild<QAction*>(QStringLiteral("mnuMoney"))->trigger();

  editor.LoadFile(path);
  for (const char* figure : {"first_save", "second_save", "third_save"}) {
    const Figure marked(figure, money);
    save->trigger();
  }
  {
    const Figure marked("watch_after_save", money);
    waitForTheWatch();
  }

  EditorState bare;
  LoadState(bare, alone);
  MoneySwitchOnHost moneyOn;
  {
    const Figure marked("save_state", money);
    SaveState(bare, alone, IfChangedOnDisk::Refuse,
              money ? static_cast<StateFileHost&>(moneyOn) : quietHost());
  }

  if (listBackups(folder / "backups", path).size() != 1) {
    std::fprintf(stderr, "save_calls: one backup was expected\n");
    return 1;
  }
  return 0;
}
