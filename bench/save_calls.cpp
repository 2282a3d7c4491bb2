// The system calls of a save made as the window makes it, its backup included: the load, the
// first save of the program's run and two later ones, each between two marks for strace
// (bench/save-and-idle.sh), and what the watch does after them; then SaveState alone, the save's
// own calls. The states are copies of the one given; the backups go to a temporary folder. After
// the watch it prints the resident memory so far ("vm_hwm_kib N", "vm_rss_kib N").
//   save_calls STATE [money] [own-backups]
//     money        with the money switch on from the start
//     own-backups  the backups go where the editor keeps them (its data folder under HOME or
//                  XDG_DATA_HOME), made by the first save as they are the first time ever

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "ui/backup_folder.h"
#include "ui/frm_editor.h"
#include "ui/program.h"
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

// The peak and the present resident memory, from /proc/self/status.
void printResidentMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::printf("vm_hwm_kib %ld\n", std::stol(line.substr(6)));
    if (line.rfind("VmRSS:", 0) == 0) std::printf("vm_rss_kib %ld\n", std::stol(line.substr(6)));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  bool money = false;
  bool ownBackups = false;
  for (int i = 2; i < argc; ++i) {
    money = money || std::strcmp(argv[i], "money") == 0;
    ownBackups = ownBackups || std::strcmp(argv[i], "own-backups") == 0;
  }
  if (argc < 2 || argc - 2 != int{money} + int{ownBackups}) {
    std::fprintf(stderr, "usage: save_calls STATE [money] [own-backups]\n");
    return 2;
  }
  describeProgram();
  const QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  const std::filesystem::path path = folder / "state.gs0", alone = folder / "alone.gs0";
  for (const auto& copy : {path, alone}) std::filesystem::copy_file(argv[1], copy);
  const std::filesystem::path backups = ownBackups ? backupFolder() : folder / "backups";

  EditorState state;
  frmEditor editor(state);
  if (!ownBackups) {
    std::filesystem::create_directory(backups);
    editor.setBackups(StateBackups(backups));
  }
  QAction* save = editor.findChild<QAction*>(QStringLiteral("mnuFileSave"));
  if (money) editor.findChild<QAction*>(QStringLiteral("mnuMoney"))->trigger();

  {
    const Figure marked("load", money);
    editor.LoadFile(path);
  }
  for (const char* figure : {"first_save", "second_save", "third_save"}) {
    const Figure marked(figure, money);
    save->trigger();
  }
  {
    const Figure marked("watch_after_save", money);
    waitForTheWatch();
  }
  printResidentMemory();

  EditorState bare;
  LoadState(bare, alone);
  MoneySwitchOnHost moneyOn;
  {
    const Figure marked("save_state", money);
    SaveState(bare, alone, IfChangedOnDisk::Refuse,
              money ? static_cast<StateFileHost&>(moneyOn) : quietHost());
  }

  if (listBackups(backups, path).size() != 1) {
    std::fprintf(stderr, "save_calls: one backup was expected\n");
    return 1;
  }
  return 0;
}
