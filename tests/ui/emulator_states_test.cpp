// The states other emulators write, in the window: an outside rewrite reloads a page with nothing
// edited, and with edits pending Save asks before it writes over the emulator's party, for every
// format, compressed or kept in place.

#include <chrono>

#include <QLineEdit>
#include <QTest>

#include "editor_fixture.h"
#include "savestate/state_file.h"
#include "ui/state_file_watcher.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

constexpr int Settle = 50;
// How long a change may take to be seen on a loaded machine (Wine on two busy cores).
constexpr int ChangeSeen = 20'000;

// The emulator saves its state again, character 1 at another level: through the core, which
// writes the format as the emulator does (a compressed one as a whole new file).
void emulatorSaves(const std::filesystem::path& path, std::uint8_t level) {
  EditorState emulator;
  LoadState(emulator, path);
  emulator.Party[1].Level = level;
  SaveState(emulator, path, IfChangedOnDisk::Overwrite);
}

std::uint8_t levelInTheFile(const std::filesystem::path& path) {
  EditorState reader;
  LoadState(reader, path);
  return reader.Party[1].Level;
}

}  // namespace

class EmulatorStatesTest : public QObject {
  Q_OBJECT

 private slots:
  void eachFormatIsFollowedAndAskedAbout_data();
  void eachFormatIsFollowedAndAskedAbout();
};

void EmulatorStatesTest::eachFormatIsFollowedAndAskedAbout_data() {
  QTest::addColumn<QString>("file");
  for (const char* file :
       {"blastem-genecyst.gs0", "blastem.state", "gpgx-core.state", "retroarch-gpgx.state",
        "retroarch-gpgx-compressed.state", "retroarch-picodrive.state",
        "retroarch-picodrive-compressed.state", "mednafen.mc0"})
    QTest::newRow(file) << QString::fromLatin1(file);
}

void EmulatorStatesTest::eachFormatIsFollowedAndAskedAbout() {
  QFETCH(QString, file);
  TemporaryFolder folder;
  const std::filesystem::path path = toPath(folder.filePath(file));
  writeAll(path, readAll(std::filesystem::path(VARNOK_REAL_STATES) / toPath(file)));
  Editor editor;
  editor.window.findChild<StateFileWatcher*>(QStringLiteral("stateFileWatcher"))
      ->setSettleTime(std::chrono::milliseconds(Settle));
  editor.load(path);
  editor.clickTab(1);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  QCOMPARE(level->text(), QString::number((11 * 7 + 3) & 0xFF));  // the test ROM's pattern

  // Nothing edited: the emulator's save comes to the page by itself.
  emulatorSaves(path, 77);
  QTRY_COMPARE_WITH_TIMEOUT(level->text(), QStringLiteral("77"), ChangeSeen);

  // An edit pending: the page keeps it, and Save asks before it writes over the emulator's party.
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("12"));
  emulatorSaves(path, 88);
  QTest::qWait(Settle * 8);
  QCOMPARE(level->text(), QStringLiteral("12"));
  editor.save();
  QCOMPARE(editor.said.questions.size(), 1);
  QCOMPARE(levelInTheFile(path), 88);
  editor.said.overwrite = true;
  editor.save();
  QCOMPARE(editor.said.questions.size(), 2);
  QCOMPARE(levelInTheFile(path), 12);
  QCOMPARE(editor.said.failures, QStringList());
}

QTEST_MAIN(EmulatorStatesTest)
#include "emulator_states_test.moc"
