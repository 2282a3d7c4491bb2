/*
 * Drives the editor's window through simulated keys, clicks, drops and dialog answers, then
 * compares the party in memory and the bytes on disk with what they should be. Most tests create a
 * StateFile, load it into an Editor, act on named widgets, and compare file.now() with
 * file.original to see which bytes a save changed. The fixture records failures, questions and
 * notes in editor.said and takes the answers for the load dialog from editor.answers. Two tests
 * use the real OpenDialog instead. Modal windows block the call that opens them, so the checks on
 * them are queued with a zero timer before the window is opened.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "editor_fixture.h"
#include "savestate/state_file.h"
#include "support/forwarding_file.h"
#include "ui/frm_about.h"
#include "ui/settings_place.h"

using namespace varnok;
using namespace varnok::testing;

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data supplies
// the rows for the test of the same name. A QVERIFY or QCOMPARE that fails only returns from the
// function it stands in. Inside a lambda that leaves the test itself running, which is why tests
// with queued checks also verify a flag set on the lambda's last line.
class EditorCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void oneEditTravelsFromTheFileToTheFile();
  void fileNamedOutsideAsciiLoadsAndSaves_data();
  void fileNamedOutsideAsciiLoadsAndSaves();
  void showingEveryCharacterThenSavingLeavesTheFileAsItWas();
  void moneySwitchTogglesItsCaptionAndDecidesTheMoneyBytes();
  void saveBeforeAnyLoadDoesNothing();
  void cancelledLoadChangesNothing();
  void failedLoadShowsOneMessageAndTheWindowStaysUsable();
  void failedSaveShowsOneMessageAndKeepsTheParty();
  void failedLoadKeepsThePartyAndTheFileSaveWritesTo_data();
  void failedLoadKeepsThePartyAndTheFileSaveWritesTo();
  void anotherProgramWritingDuringTheSaveKeepsTheEdits();
  void fileChangedOnDiskAsksBeforeOverwriting();
  void tabsBeforeAnyLoadShowNothing();
  void secondLoadReplacesThePartyAndKeepsTheTab();
  void keyboardReachesEveryTabAndTheFocusOrderFollowsThePage();
  void aboutOpensModallyAndChangesNothing();
  void aboutLeavesNoMenuItemLit_data();
  void aboutLeavesNoMenuItemLit();
  void exitClosesWithoutTouchingTheFile();
  void droppingOneLocalFileLoadsIt_data();
  void droppingOneLocalFileLoadsIt();
  void aDroppedFileIsOpenedByItsOwnName_data();
  void aDroppedFileIsOpenedByItsOwnName();
  void aMissingNameFromTheDialogWithU_FFFDSaysTheNameIsNotUtf8();
  void nothingIsDroppedWhileTheAboutWindowIsOpen();
  void loadDialogOpensOnTheLastChosenFile();
  void theLoadDialogTakesOnlyAnExistingFileAndOpensOnIt();
  void theLoadDialogLeavesQtsSharedSettingsAsItFoundThem_data();
  void theLoadDialogLeavesQtsSharedSettingsAsItFoundThem();
};

namespace {

// Drags data over target and drops it there, as a file manager does; tells whether the drag
// was accepted as a copy on entering, on moving and on dropping.
QList<bool> dragAndDrop(QWidget* target, const QMimeData& data, Qt::DropActions actions) {
  // The events take positions in the target's own coordinates, so the centre of its rectangle
  // falls on the widget wherever it lies in the window.
  const QPoint at = target->rect().center();
  // Entering has to come first: Qt settles on entering which widget takes the drag, and the move
  // and the drop follow from that.
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QList<bool> accepted;
  // An event accepted with another action counts as false. A drop accepted as a move, for example,
  // gives false here, because a move would let the source delete its file.
  for (const QDropEvent* event : std::initializer_list<const QDropEvent*>{&enter, &move, &drop})
    accepted << (event->isAccepted() && event->dropAction() == Qt::CopyAction);
  // Runs whatever the drop left queued, so that the caller sees the editor after the work is done
  // and not halfway through it.
  QCoreApplication::processEvents();
  return accepted;
}

}  // namespace

// Follows a single value the whole way: byte on disk, box on the page, party in memory, and back
// to the same byte, with no other byte of the file touched.
void EditorCommandsTest::oneEditTravelsFromTheFileToTheFile() {
  StateFile file(31);
  file.setByte(LevelOfCharacter3, 17);
  Editor editor;
  editor.load(file.path);
  QCOMPARE(editor.said.failures, QStringList());
  QVERIFY(editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled());

  editor.clickTab(3);
  QCOMPARE(editor.state.Current, 3);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  QCOMPARE(level->text(), QStringLiteral("17"));
  // Selecting the old text makes the first 9 replace 17 rather than join it. The party is checked
  // after each key, 9 and then 99, because an edit reaches it at every keystroke and not when the
  // box loses focus.
  level->setFocus();
  level->selectAll();
  QTest::keyClick(level, Qt::Key_9);
  QCOMPARE(editor.state.Party[3].Level, 9);
  QTest::keyClick(level, Qt::Key_9);
  QCOMPARE(editor.state.Party[3].Level, 99);

  editor.save();
  const Bytes saved = file.now();
  // Comparing the list of differing offsets, and not just the one byte, is what proves that the
  // save left the rest of the file alone.
  QCOMPARE(differingOffsets(file.original, saved), std::vector<std::size_t>{LevelOfCharacter3});
  QCOMPARE(saved[LevelOfCharacter3], 99);
  QCOMPARE(editor.said.failures, QStringList());
}

// Both names lie outside ASCII and come from different scripts, so a conversion through a single
// 8-bit code page would be unlikely to carry both.
void EditorCommandsTest::fileNamedOutsideAsciiLoadsAndSaves_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("a Cyrillic file name")
      << QStringLiteral("\u041F\u0430\u0440\u0442\u0438\u044F.gs0");
  QTest::newRow("a Japanese file name") << QStringLiteral("\u30D1\u30FC\u30C6\u30A3\u30FC.gs0");
}

// The name goes from the dialog to the core and into the message of a failure unchanged.
void EditorCommandsTest::fileNamedOutsideAsciiLoadsAndSaves() {
  QFETCH(QString, name);
  StateFile file(38, StateLength, name);
  // Looks the file up through Qt, to be sure that the fixture created it under exactly this name
  // before the editor is judged on it.
  QVERIFY(QFileInfo::exists(QDir(file.folder.path()).filePath(name)));
  Editor editor;
  editor.load(file.path);
  QCOMPARE(editor.said.failures, QStringList());
  QCOMPARE(editor.window.OSdlg().FileName(), QDir(file.folder.path()).filePath(name));
  editLevelOf3AndSave(editor, file, 77);

  // Cutting the file to 1,000 bytes forces a failure, so the name can be checked inside the
  // message as well.
  std::filesystem::resize_file(file.path, 1'000);
  editor.load(file.path);
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY2(editor.said.failures[0].contains(name), qPrintable(editor.said.failures[0]));
}

// Showing a character fills the boxes and lists, which can set off the same change signals as
// typing. This test puts values in the file that the page cannot show faithfully and checks that
// merely visiting them never writes the shown form back.
void EditorCommandsTest::showingEveryCharacterThenSavingLeavesTheFileAsItWas() {
  StateFile file(32);
  // The zero after Ann ends the shown text, yet x, y and z behind it must survive the save.
  // Character 2 adds a leading space and bytes outside printable ASCII, which trimming or a text
  // conversion would lose.
  file.setName(1, {'A', 'n', 'n', 0, 'x', 'y', 'z', 0});
  file.setName(2, {' ', 'l', 'e', 'a', 'd', 0xE9, 0xFF, 0x01});
  file.setByte(fileOffset(5, 10), 40);  // a class with no entry in the list
  file.setByte(fileOffset(6, 44), 3);   // an ailment
  file.setByte(fileOffset(7, 44), 0);
  Editor editor;
  editor.load(file.path);
  // The reference copy is taken before any tab is visited, so a change made by showing a character
  // cannot slip into it.
  const PartyBlock asRead = editor.state.Party;

  QCOMPARE(editor.box(QStringLiteral("txtName"))->text(), QStringLiteral("Ann"));
  editor.tabs()->setFocus();
  // The load leaves character 1 current, so 29 presses of Right visit 2 to 30, each becoming
  // current in turn.
  for (int index = 2; index <= 30; ++index) {
    QTest::keyClick(editor.tabs(), Qt::Key_Right);
    QCOMPARE(editor.state.Current, index);
  }
  QTest::keyClick(editor.tabs(), Qt::Key_Home);
  QCOMPARE(editor.state.Party, asRead);

  editor.clickTab(5);
  // Class 40 has no entry, so the list shows no selection. Falling back to some entry would put a
  // different class into the party.
  QCOMPARE(editor.list(QStringLiteral("cboClass"))->currentIndex(), -1);
  editor.clickTab(6);
  // The ailment value 3 lights option 0 while the party keeps the 3. The value 0 on character 7
  // lights option 1. The page shows less than the byte holds, so the byte must not be rebuilt from
  // the page.
  QVERIFY(editor.find<QRadioButton>(QStringLiteral("optAilments(0)"))->isChecked());
  QCOMPARE(editor.state.Party[6].Ailments, 3);
  editor.clickTab(7);
  QVERIFY(editor.find<QRadioButton>(QStringLiteral("optAilments(1)"))->isChecked());

  editor.save();
  QCOMPARE(file.now(), file.original);
}

// Turns the switch on before the load and off again after a save, to show that its position at the
// moment of saving decides whether the money bytes are written.
void EditorCommandsTest::moneySwitchTogglesItsCaptionAndDecidesTheMoneyBytes() {
  StateFile file(33);
  Editor editor;
  QAction* money = editor.action(QStringLiteral("mnuMoney"));
  // The first caption carries an ampersand, which marks the shortcut letter. The captions set by
  // toggling have none, and the ON caption ends in a space, so the three strings have to be
  // compared exactly.
  QCOMPARE(money->text(), QStringLiteral("&Max Out Money OFF"));
  QVERIFY(!editor.window.MoneySwitch());
  money->trigger();
  QCOMPARE(money->text(), QStringLiteral("Max Out Money ON "));
  QVERIFY(editor.window.MoneySwitch());

  editor.load(file.path);
  editor.save();
  const Bytes withMoney = file.now();
  // No edit was made, so the four money bytes are the only ones that may differ. All four count as
  // changed, which needs the original bytes there to differ from the new ones.
  QCOMPARE(differingOffsets(file.original, withMoney),
           (std::vector<std::size_t>{72'312, 72'313, 72'314, 72'315}));
  // The amount is stored with the highest byte first: 0x000F423F is 15 * 65,536 + 16,959 =
  // 999,999.
  QCOMPARE(Bytes(withMoney.begin() + 72'312, withMoney.begin() + 72'316),
           (Bytes{0x00, 0x0F, 0x42, 0x3F}));

  money->trigger();
  QCOMPARE(money->text(), QStringLiteral("Max Out Money OFF"));
  // Puts a value in the file that the switch would overwrite with 0x00. If it is still 0x55 after
  // the save, the money bytes were left alone.
  file.setByte(72'312, 0x55);
  editor.save();
  QCOMPARE(file.now()[72'312], 0x55);
  QCOMPARE(editor.said.failures, QStringList());
}

// With no file chosen, a save is silent: no failure is reported, and no name is made up to write
// to. The money switch is on, so that alone must not cause a write either.
void EditorCommandsTest::saveBeforeAnyLoadDoesNothing() {
  Editor editor;
  editor.action(QStringLiteral("mnuMoney"))->trigger();
  editor.save();
  QCOMPARE(editor.said.failures, QStringList());
  QCOMPARE(editor.state.Loaded, 0);
  QVERIFY(editor.window.OSdlg().FileName().isEmpty());
}

// Cancels the dialog twice, first with nothing loaded and then over a loaded party. In the queue
// of answers, std::nullopt stands for a cancel.
void EditorCommandsTest::cancelledLoadChangesNothing() {
  StateFile file(34);
  Editor editor;
  editor.answers.push_back(std::nullopt);
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();
  QVERIFY(!editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled());
  QCOMPARE(editor.state.Loaded, 0);

  editor.load(file.path);
  // Changes the party directly, without the page, so that a reload after the cancel would show
  // itself by replacing the value.
  editor.state.Party[1].Level = 1;
  editor.answers.push_back(std::nullopt);
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();
  QCOMPARE(editor.state.Party[1].Level, 1);
  QCOMPARE(editor.window.OSdlg().FileName(), fromPath(file.path));
  QCOMPARE(editor.said.failures, QStringList());
}

// A failed first load differs from no load at all: the page is enabled and a file is chosen, but
// no party has been read and the current character stays 0.
void EditorCommandsTest::failedLoadShowsOneMessageAndTheWindowStaysUsable() {
  StateFile good(35);
  // At 1,000 bytes this file is far below the 70,408 that the message must name.
  StateFile shortFile(36, 1'000);
  Editor editor;
  editor.load(shortFile.path);
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY(editor.said.failures[0].contains(QStringLiteral("state.gs0")));
  QVERIFY(editor.said.failures[0].contains(QStringLiteral("70,408")));
  QVERIFY(editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled());
  QCOMPARE(editor.state.Current, 0);

  // With nothing read, an edit has no record to go to.
  QTest::keyClicks(editor.box(QStringLiteral("txtLevel")), QStringLiteral("5"));
  QCOMPARE(editor.state.Party, PartyBlock{});
  // A save goes nowhere: the party was not read from that file.
  editor.save();
  // The second message comes from the save. Unlike a save before any load, which is silent, this
  // one has a chosen file and must say why nothing was written.
  QCOMPARE(editor.said.failures.size(), 2);
  QCOMPARE(shortFile.now(), shortFile.original);

  editor.load(good.path);
  // The count is still 2, so the good load added no message and the window recovered from the
  // earlier failures.
  QCOMPARE(editor.said.failures.size(), 2);
  QCOMPARE(editor.state.Current, 1);
  QCOMPARE(editor.box(QStringLiteral("txtLevel"))->text(),
           QString::number(good.original[fileOffset(1, 11)]));
}

// Makes the file too short between the load and the save. The save must report it once, leave the
// cut file byte for byte as it is, and keep the edit so that it can be saved later.
void EditorCommandsTest::failedSaveShowsOneMessageAndKeepsTheParty() {
  StateFile file(37);
  Editor editor;
  editor.load(file.path);
  editor.box(QStringLiteral("txtName"))->selectAll();
  QTest::keyClicks(editor.box(QStringLiteral("txtName")), QStringLiteral("Q"));
  const PartyBlock edited = editor.state.Party;
  // 70,000 bytes is just under the 70,408 a state needs, so the file looks almost whole but cannot
  // take the party.
  std::filesystem::resize_file(file.path, 70'000);
  const Bytes cut = file.now();

  editor.save();
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY(editor.said.failures[0].contains(QStringLiteral("could not be saved")));
  QVERIFY(editor.said.failures[0].contains(QDir::toNativeSeparators(fromPath(file.path))));
  QCOMPARE(editor.state.Party, edited);
  QCOMPARE(file.now(), cut);

  // Once the file is whole again the same edit saves.
  writeAll(file.path, file.original);
  editor.save();
  // The count still stands at 1: the second save succeeded without a message.
  QCOMPARE(editor.said.failures.size(), 1);
  const Bytes saved = file.now();
  // Typing Q over the whole name may change any byte of that field, not just the first, so each
  // difference is checked to lie within character 1's name.
  for (std::size_t offset : differingOffsets(file.original, saved))
    QVERIFY(offset >= fileOffset(1, 0) && offset < fileOffset(1, NameLength));
  QCOMPARE(saved[fileOffset(1, 0)], 'Q');
}

// Each row is a different way for a path to be unusable. The last three need POSIX file types, so
// they are left out on Windows.
void EditorCommandsTest::failedLoadKeepsThePartyAndTheFileSaveWritesTo_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("a name that does not exist") << QStringLiteral("missing");
  QTest::newRow("a folder") << QStringLiteral("folder");
  QTest::newRow("a file too short for the party") << QStringLiteral("short");
#ifndef _WIN32
  QTest::newRow("a FIFO") << QStringLiteral("fifo");
  QTest::newRow("a device that reads forever") << QStringLiteral("device");
  QTest::newRow("a symbolic link that leads to itself") << QStringLiteral("loop");
#endif
}

// One mis-aimed load must not strand the edits: they still save into the file they came from.
void EditorCommandsTest::failedLoadKeepsThePartyAndTheFileSaveWritesTo() {
  QFETCH(QString, kind);
  StateFile file(39);
  QTemporaryDir other;
  const std::filesystem::path folder = toPath(other.path());
  // The row "missing" has no branch below: the name stays as it is here and no file is ever
  // created under it.
  std::filesystem::path wrong = folder / "wrong.gs0";
  if (kind == QLatin1String("folder")) {
    wrong = folder;
  } else if (kind == QLatin1String("short")) {
    writeAll(wrong, stateBytes(1'000, 3));
#ifndef _WIN32
  } else if (kind == QLatin1String("fifo")) {
    // Opening a FIFO for reading normally blocks until a writer appears. There is none here, so an
    // editor that opened it in the ordinary way would hang instead of failing.
    QCOMPARE(::mkfifo(wrong.c_str(), 0600), 0);
  } else if (kind == QLatin1String("device")) {
    // This device never reaches an end of file, so reading until the end would never finish.
    wrong = "/dev/zero";
  } else if (kind == QLatin1String("loop")) {
    // The link is its own target, so resolving it fails with an error rather than leading to a
    // file.
    std::filesystem::create_symlink(wrong, wrong);
#endif
  }
  Editor editor;
  editor.load(file.path);
  editor.clickTab(2);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("77"));
  const PartyBlock edited = editor.state.Party;

  // The edit to character 2 is still unsaved here, which is what makes the failed load a risk to
  // it.
  editor.load(wrong);
  QCOMPARE(editor.said.failures.size(), 1);
  // The message has to name the earlier file, so that the player knows where the next save will
  // go.
  QVERIFY2(editor.said.failures[0].contains(
               QStringLiteral("Save still writes to %1.").arg(fromPath(file.path))),
           qPrintable(editor.said.failures[0]));
  QCOMPARE(editor.state.Party, edited);
  QCOMPARE(level->text(), QStringLiteral("77"));

  editor.save();
  QCOMPARE(editor.said.failures.size(), 1);
  // Just one byte differs, the level of character 2, so the failed load changed neither the party
  // nor the file that Save writes to.
  QCOMPARE(differingOffsets(file.original, file.now()),
           std::vector<std::size_t>{fileOffset(2, 11)});
  QCOMPARE(file.now()[fileOffset(2, 11)], 77);
}

namespace {

// Passes everything to the real files; another program writes its own block between the
// save's flush and its read-back.
class WriterDuringSave final : public FileSystem {
 public:
  // The callback is the other program's write. It is kept in the file system and not in a single
  // open file, so it runs once however many files the save opens.
  explicit WriterDuringSave(std::function<void()> write) : m_write(std::move(write)) {}
  // Opens the real file first and wraps it only on success. On an error, file is left untouched
  // and the code is passed on, as the real file system reported it.
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> real;
    if (auto code = systemFileSystem().open(path, mode, real)) return code;
    file = std::make_unique<File>(std::move(real), *this);
    return {};
  }

 private:
  // Holds a reference to the WriterDuringSave that opened it, so that object must outlive every
  // file it hands out.
  class File final : public ForwardingFile {
   public:
    File(std::unique_ptr<OpenFile> real, WriterDuringSave& owner)
        : ForwardingFile(std::move(real)), m_owner(owner) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      // The first read after a flush is the save checking its own work, and the other program's
      // write lands just before it. std::exchange empties the callback before running it, so later
      // reads go straight through.
      if (m_flushed && m_owner.m_write) std::exchange(m_owner.m_write, nullptr)();
      return ForwardingFile::readAt(offset, buffer, got);
    }
    std::error_code flush() override {
      // Noted before the flush is forwarded, so the mark is set even if the real flush fails.
      m_flushed = true;
      return ForwardingFile::flush();
    }

   private:
    WriterDuringSave& m_owner;
    bool m_flushed = false;
  };
  std::function<void()> m_write;
};

}  // namespace

// The save's read-back finds bytes it did not write. It must report that, keep the player's edits
// in memory and leave the other program's bytes in the file, not write over them again.
void EditorCommandsTest::anotherProgramWritingDuringTheSaveKeepsTheEdits() {
  StateFile file(40);
  Editor editor;
  editor.load(file.path);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  level->selectAll();
  QTest::keyClicks(level, QStringLiteral("12"));

  Bytes theirs = file.original;
  // The other program's block differs from the original in the same byte the player edits, level
  // 200 against 12, so the final value shows whose write won.
  theirs[fileOffset(1, 11)] = 200;
  WriterDuringSave files([&] { writeAll(file.path, theirs); });
  editor.window.setFileSystem(files);
  editor.save();
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY2(editor.said.failures[0].contains(QStringLiteral("another program wrote")),
           qPrintable(editor.said.failures[0]));
  QVERIFY2(editor.said.failures[0].contains(QStringLiteral("keeps your edits")),
           qPrintable(editor.said.failures[0]));
  QCOMPARE(editor.state.Party[1].Level, 12);
  QCOMPARE(level->text(), QStringLiteral("12"));
  QCOMPARE(file.now(), theirs);

  // The file holds that program's party: the next save asks before it writes the edits over it.
  editor.window.setFileSystem(systemFileSystem());
  editor.save();
  // The overwrite answer has not been set yet, and the outcome expected is that of a refusal: one
  // question, and the file still as the other program left it.
  QCOMPARE(editor.said.questions.size(), 1);
  QCOMPARE(file.now(), theirs);
  // Agreeing applies to the next save, which asks again. That makes two questions in all, and then
  // 12 replaces 200.
  editor.said.overwrite = true;
  editor.save();
  QCOMPARE(editor.said.questions.size(), 2);
  QCOMPARE(file.now()[fileOffset(1, 11)], 12);
}

// Refuses the overwrite first and then allows it, over a change another program made between the
// load and the save.
void EditorCommandsTest::fileChangedOnDiskAsksBeforeOverwriting() {
  StateFile file(38);
  Editor editor;
  editor.load(file.path);
  // Adding 1 guarantees a different value whatever the file holds: the cast wraps 255 to 0.
  editor.state.Party[2].Level = static_cast<std::uint8_t>(file.original[fileOffset(2, 11)] + 1);
  // The outside change is to character 9 and the edit to character 2, so the question must come up
  // even though the two do not touch the same byte.
  file.setByte(fileOffset(9, 20), static_cast<std::uint8_t>(file.original[fileOffset(9, 20)] + 1));

  editor.said.overwrite = false;
  editor.save();
  QCOMPARE(editor.said.questions.size(), 1);
  QVERIFY(editor.said.questions[0].contains(QStringLiteral("changed by another program")));
  // The file still equals file.original, which by now includes the byte set above, so the refusal
  // wrote nothing.
  QCOMPARE(file.now(), file.original);

  editor.said.overwrite = true;
  editor.save();
  QCOMPARE(editor.said.questions.size(), 2);
  QCOMPARE(file.now()[fileOffset(2, 11)], editor.state.Party[2].Level);
  QCOMPARE(editor.said.failures, QStringList());
}

// The tab strip can move before a load, but with no party there is no character to show: the
// selected tab becomes 5 while the current character stays 0, and the boxes stay empty and
// disabled.
void EditorCommandsTest::tabsBeforeAnyLoadShowNothing() {
  Editor editor;
  editor.clickTab(5);
  QCOMPARE(editor.tabs()->SelectedItem().Index, 5);
  QCOMPARE(editor.state.Current, 0);
  QCOMPARE(editor.box(QStringLiteral("txtName"))->text(), QString());
  QCOMPARE(editor.list(QStringLiteral("cboClass"))->currentIndex(), -1);
  QVERIFY(!editor.box(QStringLiteral("txtLevel"))->isEnabled());
}

// The new party is shown on the tab already selected, so character 7 of the second file appears
// and not character 1.
void EditorCommandsTest::secondLoadReplacesThePartyAndKeepsTheTab() {
  StateFile first(39);
  StateFile second(40);
  Editor editor;
  editor.load(first.path);
  editor.clickTab(7);
  editor.box(QStringLiteral("txtName"))->selectAll();
  QTest::keyClicks(editor.box(QStringLiteral("txtName")), QStringLiteral("Z"));
  editor.load(second.path);
  QCOMPARE(editor.state.Current, 7);
  QCOMPARE(editor.tabs()->SelectedItem().Index, 7);
  QCOMPARE(editor.box(QStringLiteral("txtHPL"))->text(),
           QString::number(second.original[fileOffset(7, 13)]));
  editor.save();
  // The Z typed into the first party was never saved. An unchanged second file shows that it did
  // not carry over into the party read from there.
  QCOMPARE(second.now(), second.original);
}

// Checks moving between tabs from the strip and from inside the page, and then the whole chain of
// Tab stops.
void EditorCommandsTest::keyboardReachesEveryTabAndTheFocusOrderFollowsThePage() {
  StateFile file(41);
  Editor editor;
  QVERIFY(editor.tabs()->hasFocus());
  editor.load(file.path);

  QTest::keyClick(editor.tabs(), Qt::Key_End);
  QCOMPARE(editor.state.Current, 30);
  QLineEdit* level = editor.box(QStringLiteral("txtLevel"));
  level->setFocus();
  // Ctrl+Tab works while a box on the page has the focus, and it wraps: 30 goes to 1, and
  // Ctrl+Shift+Tab takes 1 back to 30.
  QTest::keyClick(level, Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(editor.state.Current, 1);
  QTest::keyClick(level, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(editor.state.Current, 30);

  // The ailments give one stop, for optAilments(0), although there are further options, because
  // Tab enters a group of radio buttons once.
  const QStringList expected{
      "tbsOptions",  "txtName",    "cboClass",   "txtLevel",   "txtHPL",      "txtHPR",
      "txtMPL",      "txtMPR",     "txtExp",     "txtATTL",    "txtATTR",     "txtDEFL",
      "txtDEFR",     "txtAGIL",    "txtAGIR",    "txtMOVL",    "txtMOVR",     "optAilments(0)",
      "cboItem(0)",  "cboItem(1)", "cboItem(2)", "cboItem(3)", "cboMagic(0)", "cboMagic(1)",
      "cboMagic(2)", "cboMagic(3)"};
  editor.tabs()->setFocus();
  QStringList visited;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    // The name is noted before Tab is pressed, so the list begins with the tab strip itself, and
    // the last key press goes beyond what is compared.
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(visited, expected);
}

// Opens the window twice, so that anything the first closing left behind would show in the second
// round.
void EditorCommandsTest::aboutOpensModallyAndChangesNothing() {
  StateFile file(42);
  Editor editor;
  editor.load(file.path);
  const PartyBlock before = editor.state.Party;
  for (int round = 0; round < 2; ++round) {
    bool checked = false;
    // Queued before the menu item is triggered, because the trigger does not return until the
    // window closes. The timer fires inside the window's own event loop.
    QTimer::singleShot(0, [&] {
      auto* about = editor.window.findChild<frmAbout*>();
      QVERIFY(about != nullptr);
      // Closes the window however the checks end, so a failure cannot leave the test waiting.
      const std::unique_ptr<QWidget, void (*)(QWidget*)> closer(about,
                                                                [](QWidget* w) { w->close(); });
      QCOMPARE(QApplication::activeModalWidget(), about);
      auto* credits = about->findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"));
      QCOMPARE(about->focusWidget(), credits);
      // The text box has the focus and gets real key presses, yet its text must stay the same.
      QTest::keyClicks(credits, QStringLiteral("typed"));
      QTest::keyClick(credits, Qt::Key_Delete);
      // QPlainTextEdit hands its text back with plain line feeds, so the carriage returns of the
      // source text are taken out before comparing.
      QCOMPARE(credits->toPlainText(),
               frmAbout::creditsText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      // The editor takes no input meanwhile.
      editor.answers.push_back(fromPath(file.path));
      QTest::keyClick(&editor.window, Qt::Key_O, Qt::ControlModifier);
      // The answer is bait: if Ctrl+O got through to the editor, the load would take it from the
      // queue and the size would drop to 0.
      QCOMPARE(editor.answers.size(), 1u);
      editor.answers.clear();
      checked = true;
    });
    editor.action(QStringLiteral("mnuFileAbout"))->trigger();
    // Fails if the queued checks stopped early, since a failed check inside the lambda only leaves
    // the lambda.
    QVERIFY(checked);
  }
  QCOMPARE(editor.state.Party, before);
  QCOMPARE(editor.action(QStringLiteral("mnuMoney"))->text(), QStringLiteral("&Max Out Money OFF"));
}

void EditorCommandsTest::aboutLeavesNoMenuItemLit_data() {
  QTest::addColumn<bool>("byKeyboard");
  QTest::newRow("About clicked on the menu bar") << false;
  QTest::newRow("About chosen with Alt+A") << true;
}

// Opens About by mouse or by keyboard and looks at the menu bar while the window is still up,
// since that is when an item left highlighted would be seen.
void EditorCommandsTest::aboutLeavesNoMenuItemLit() {
  QFETCH(bool, byKeyboard);
  Editor editor;
  QMenuBar* bar = editor.window.menuBar();
  QAction* about = editor.action(QStringLiteral("mnuFileAbout"));
  bool checked = false;
  // Queued first, because both the click and the key press below block until the window closes.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    QVERIFY(qobject_cast<frmAbout*>(window) != nullptr);
    const std::unique_ptr<QWidget, void (*)(QWidget*)> closer(window,
                                                              [](QWidget* w) { w->close(); });
    QCOMPARE(bar->activeAction(), nullptr);
    checked = true;
  });
  if (byKeyboard)
    QTest::keyClick(&editor.window, Qt::Key_A, Qt::AltModifier);
  else
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(about).center());
  QVERIFY(checked);
}

// Exiting with an unsaved edit must not save it: the window goes away and the file keeps its old
// name bytes.
void EditorCommandsTest::exitClosesWithoutTouchingTheFile() {
  StateFile file(43);
  Editor editor;
  editor.load(file.path);
  editor.box(QStringLiteral("txtName"))->selectAll();
  QTest::keyClicks(editor.box(QStringLiteral("txtName")), QStringLiteral("Q"));
  editor.action(QStringLiteral("mnuFileExit"))->trigger();
  QVERIFY(!editor.window.isVisible());
  QCOMPARE(file.now(), file.original);
}

// The rows vary the widget dropped on, what is dragged and which actions the source offers. Rows
// that aim at a box on the page load another state first, because the page is disabled until then.
void EditorCommandsTest::droppingOneLocalFileLoadsIt_data() {
  QTest::addColumn<bool>("loadedBefore");  // another state is loaded, so the page takes input
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("urls");  // the dropped state's own path stands as "state"
  QTest::addColumn<bool>("withText");
  QTest::addColumn<int>("actions");
  QTest::addColumn<bool>("loads");
  QTest::addColumn<QString>("note");  // what the player is told after the load, if anything

  const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
  QTest::newRow("one local file dropped on the window loads it")
      << false << "frmEditor"
      << "state" << false << copyOrMove << true << "";
  QTest::newRow("one local file dropped on the name box loads it and types nothing")
      << true << "txtName"
      << "state" << true << copyOrMove << true << "";
  QTest::newRow("one local file dropped on the read-only Exp box loads it")
      << true << "txtExp"
      << "state" << true << copyOrMove << true << "";
  QTest::newRow("one local file dropped on the tabs loads it")
      << false << "tbsOptions"
      << "state" << false << int(Qt::CopyAction) << true << "";
  QTest::newRow("of two local files the first is loaded, and the player is told")
      << true << "frmEditor"
      << "state earlier" << false << copyOrMove << true
      << "The editor opens one state file at a time.\nOf the 2 files dropped together, it took "
         "the first: \u201Cstate.gs0\u201D.";
  QTest::newRow("a remote address is refused")
      << false << "frmEditor"
      << "https://example.org/state.gs0" << false << copyOrMove << false << "";
  QTest::newRow("a remote address dropped on the name box is refused and typed nowhere")
      << true << "txtName"
      << "https://example.org/state.gs0" << true << copyOrMove << false << "";
  QTest::newRow("a file that can only be moved is refused, so it is never deleted")
      << true << "frmEditor"
      << "state" << false << int(Qt::MoveAction) << false << "";
}

void EditorCommandsTest::droppingOneLocalFileLoadsIt() {
  QFETCH(bool, loadedBefore);
  QFETCH(QString, target);
  QFETCH(QString, urls);
  QFETCH(bool, withText);
  QFETCH(int, actions);
  QFETCH(bool, loads);
  QFETCH(QString, note);
  StateFile earlier(43);
  StateFile file(44);
  Editor editor;
  if (loadedBefore) editor.load(earlier.path);
  const QString chosenBefore = editor.window.OSdlg().FileName();
  const PartyBlock partyBefore = editor.state.Party;
  const QString nameBefore = editor.box(QStringLiteral("txtName"))->text();

  QMimeData data;
  QList<QUrl> dragged;
  // Each row lists its URLs separated by spaces, so "state earlier" becomes two file URLs in that
  // order and anything else is taken as a URL as it stands.
  for (const QString& url : urls.split(QLatin1Char(' ')))
    dragged << (url == QLatin1String("state")     ? QUrl::fromLocalFile(fromPath(file.path))
                : url == QLatin1String("earlier") ? QUrl::fromLocalFile(fromPath(earlier.path))
                                                  : QUrl(url));
  data.setUrls(dragged);
  // Many sources offer the address as text too, and a text box would accept that and type it. This
  // lets the rows for txtName and txtExp prove that nothing is typed.
  if (withText) data.setText(dragged.front().toString());
  QWidget* widget =
      target == QLatin1String("frmEditor") ? &editor.window : editor.find<QWidget>(target);

  const QList<bool> accepted = dragAndDrop(widget, data, static_cast<Qt::DropActions>(actions));
  // All three steps must agree: a refused drag is refused from entering on, so a file manager
  // never shows it as possible.
  QCOMPARE(accepted, QList<bool>(3, loads));
  QCOMPARE(editor.said.failures, QStringList());
  // Compares only the first two lines of the notes, as the longest expected note has two. Anything
  // told after them does not affect the test.
  QCOMPARE(editor.said.notes.join(QString()).section(QLatin1Char('\n'), 0, 1), note);
  // A refused drop must leave no trace: the chosen file, the party, the name box and the dropped
  // file are all as before.
  if (!loads) {
    QCOMPARE(editor.window.OSdlg().FileName(), chosenBefore);
    QCOMPARE(editor.state.Party, partyBefore);
    QCOMPARE(editor.box(QStringLiteral("txtName"))->text(), nameBefore);
    QCOMPARE(file.now(), file.original);
    return;
  }
  QCOMPARE(editor.window.OSdlg().FileName(), fromPath(file.path));
  QCOMPARE(editor.state.Loaded, 1);
  QVERIFY(editor.find<QWidget>(QStringLiteral("picOptions"))->isEnabled());
  editLevelOf3AndSave(editor, file);
  // The state loaded earlier must not receive the edit, so the drop has also changed where Save
  // writes.
  QCOMPARE(earlier.now(), earlier.original);
}

// Each row gives the URL's host and the file's name as raw bytes, with a second file to create
// where a wrong conversion would open that one instead.
void EditorCommandsTest::aDroppedFileIsOpenedByItsOwnName_data() {
  QTest::addColumn<QByteArray>("host");
  QTest::addColumn<QByteArray>("name");  // as the system holds it
  QTest::addColumn<QByteArray>("twin");  // a file beside it under the name Qt's text would make

  QTest::newRow("file://localhost/ is a file on this computer")
      << QByteArray("localhost") << QByteArray("state.gs0") << QByteArray();
#ifndef _WIN32
  // Names are bytes here. E9 alone is no UTF-8: read as text it would become U+FFFD, naming the
  // twin beside it.
  QTest::newRow("a name escaped as %E9 opens the file of that byte, not its U+FFFD twin")
      << QByteArray() << QByteArray("caf\xE9.gs0") << QByteArray("caf\xEF\xBF\xBD.gs0");
#endif
}

void EditorCommandsTest::aDroppedFileIsOpenedByItsOwnName() {
  QFETCH(QByteArray, host);
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, twin);
  StateFile file(48, std::filesystem::path(name.toStdString()));
  std::optional<StateFile> other;
  // Without the twin on disk a wrong conversion would end in a missing file. With it, the wrong
  // file would open without an error, and only the comparison of bytes below tells.
  if (!twin.isEmpty()) other.emplace(49, std::filesystem::path(twin.toStdString()));
  Editor editor;

  // The URL as a file manager writes it: the name's bytes escaped one by one.
  QByteArray where = QFile::encodeName(QDir::fromNativeSeparators(file.folder.path()));
  if (!where.startsWith('/')) where.prepend('/');  // a drive letter, on Windows
  QMimeData data;
  data.setUrls({QUrl::fromEncoded("file://" + host + where.toPercentEncoding("/") + '/' +
                                  name.toPercentEncoding())});
  QCOMPARE(dragAndDrop(&editor.window, data, Qt::CopyAction), QList<bool>(3, true));
  QCOMPARE(editor.said.failures, QStringList());
  QCOMPARE(editor.state.Loaded, 1);
  editLevelOf3AndSave(editor, file);
  // The edit went to the dropped file, so its twin must still hold its original bytes.
  if (other) QCOMPARE(other->now(), other->original);
  // Only the name shown is text, with U+FFFD for a byte that is not UTF-8.
  QCOMPARE(QDir::fromNativeSeparators(editor.window.OSdlg().FileName()),
           QDir::fromNativeSeparators(fromPath(file.path)));
}

// Qt's dialog hands over a name that is not UTF-8 with U+FFFD in it, which names no file; saying
// "does not exist" of a file the player just picked would be false.
void EditorCommandsTest::aMissingNameFromTheDialogWithU_FFFDSaysTheNameIsNotUtf8() {
  const QTemporaryDir folder;
  const QString misnamed = QDir(folder.path()).filePath(QStringLiteral("caf\uFFFD.gs0"));
  Editor editor;
  editor.answers.push_back(misnamed);
  QTest::keyClick(&editor.window, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY2(editor.said.failures.front().contains(QStringLiteral(
               "The file's name is not valid UTF-8, and the Load dialog cannot pass such a name "
               "on; rename it, or open it from the command line or by dropping it on the "
               "window.")),
           qPrintable(editor.said.failures.front()));
  // The same name from the command line or a drop is the name itself, which does not exist.
  editor.window.LoadFile(toPath(misnamed));
  // LoadFile is called directly, so the count rises to 2 and the newest message is the last in the
  // list.
  QCOMPARE(editor.said.failures.size(), 2);
  QVERIFY2(editor.said.failures.back().contains(QStringLiteral("The file does not exist.")),
           qPrintable(editor.said.failures.back()));
  // The details name the system's reason by the number the system gives it.
  QVERIFY2(editor.said.failures.back().endsWith(QStringLiteral("(system error 2)")),
           qPrintable(editor.said.failures.back()));
}

// Drops on the window and on one of its boxes while About is modal. Both must be refused at every
// step.
void EditorCommandsTest::nothingIsDroppedWhileTheAboutWindowIsOpen() {
  StateFile file(45);
  Editor editor;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(fromPath(file.path))});
  bool checked = false;
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    QVERIFY(about != nullptr);
    const std::unique_ptr<QWidget, void (*)(QWidget*)> closer(about,
                                                              [](QWidget* w) { w->close(); });
    QCOMPARE(dragAndDrop(&editor.window, data, Qt::CopyAction), QList<bool>(3, false));
    QCOMPARE(dragAndDrop(editor.box(QStringLiteral("txtName")), data, Qt::CopyAction),
             QList<bool>(3, false));
    checked = true;
  });
  editor.action(QStringLiteral("mnuFileAbout"))->trigger();
  QVERIFY(checked);
  // Runs anything still queued after About closes, so a load that was merely put off would show in
  // the checks that follow.
  QCoreApplication::processEvents();
  QCOMPARE(editor.state.Loaded, 0);
  QVERIFY(editor.window.OSdlg().FileName().isEmpty());
}

// The fixture notes in dialogStarts the path each dialog is opened on, which gives one entry for
// the first load and one for each cancelled dialog.
void EditorCommandsTest::loadDialogOpensOnTheLastChosenFile() {
  StateFile first(46);
  StateFile dropped(47);
  Editor editor;
  editor.load(first.path);
  editor.answers.push_back(std::nullopt);
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(fromPath(dropped.path))});
  dragAndDrop(&editor.window, data, Qt::CopyAction);
  editor.answers.push_back(std::nullopt);
  editor.action(QStringLiteral("mnuFileLoad"))->trigger();
  // Before the first choice the dialog opens where the platform puts it; then on the last file
  // chosen, cancels leaving it there, and a dropped file counting as chosen.
  QCOMPARE(editor.dialogStarts,
           (QStringList{QString(), fromPath(first.path), fromPath(dropped.path)}));
}

namespace {

// Once a file dialog is up, puts name into its name box and presses Enter. The name is put in
// rather than typed, which would bring up the box's completions over it.
void enterIntoTheFileDialog(const QString& name) {
  // Has to be called before the dialog is opened, since opening blocks. The name is captured by
  // value because the caller's string may be gone when the timer fires.
  QTimer::singleShot(0, [name] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // While no file dialog is the active modal window, this queues itself again and so tries once
    // more on a later pass of the event loop.
    if (dialog == nullptr) return enterIntoTheFileDialog(name);
    // This is the object name inside Qt's own dialog, so the function works only while native
    // dialogs are turned off.
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setText(name);
    QTest::keyClick(box, Qt::Key_Return);
  });
}

}  // namespace

// Qt's own dialog rather than the platform's, everywhere, so that the test can answer it.
void EditorCommandsTest::theLoadDialogTakesOnlyAnExistingFileAndOpensOnIt() {
  // The attribute applies to the whole application. The guard below turns it off again even when a
  // check fails and leaves the test early.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const auto nativeAgain =
      qScopeGuard([] { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); });
  StateFile file(48);
  QWidget owner;
  owner.show();
  OpenDialog dialog(&owner);
  dialog.Filter = QStringLiteral("Genecyst States (*.gs*)|*.gs*");

  // Queued before ShowOpen, which returns only when the dialog has been answered.
  enterIntoTheFileDialog(fromPath(file.path));
  QVERIFY(dialog.ShowOpen());
  QCOMPARE(dialog.FileName(), fromPath(file.path));

  // A name of no file is refused with Qt's own message, the dialog stays, and Escape cancels.
  QString openedIn;
  QString nameShown;
  QString refusal;
  // Runs inside the second dialog: it first notes where the dialog opened and which name it shows,
  // before any other name is entered.
  QTimer::singleShot(0, [&] {
    auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    openedIn = open->directory().absolutePath();
    nameShown = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    enterIntoTheFileDialog(QStringLiteral("no such state.gs0"));
    // Queued after the Return key's timer, so it fires while the refusal is up, from within that
    // message's event loop. The pointer open is captured by value, as it is a local of the outer
    // lambda, which has returned by then.
    QTimer::singleShot(0, [&, open] {
      QWidget* message = QApplication::activeModalWidget();
      if (message == nullptr) return;  // the name was taken
      refusal = message->metaObject()->className();
      message->close();
      // The message is closed first, so that Escape reaches the file dialog and cancels it.
      QTest::keyClick(open, Qt::Key_Escape);
    });
  });
  QVERIFY(!dialog.ShowOpen());
  QCOMPARE(openedIn, QFileInfo(fromPath(file.path)).absolutePath());
  QCOMPARE(nameShown, QFileInfo(fromPath(file.path)).fileName());
  QCOMPARE(refusal, QStringLiteral("QMessageBox"));
  // The cancelled dialog leaves the earlier choice in place, although another name had been
  // entered.
  QCOMPARE(dialog.FileName(), fromPath(file.path));
}

// Covers both starting points, since removing the shared settings afterwards would pass the first
// row but destroy another program's settings in the second.
void EditorCommandsTest::theLoadDialogLeavesQtsSharedSettingsAsItFoundThem_data() {
  QTest::addColumn<bool>("anotherProgramsBefore");
  QTest::newRow("none before: none after") << false;
  QTest::newRow("another program's dialog settings stay as they were") << true;
}

// Qt's dialog writes its state under the organisation QtProject, which every Qt program shares;
// the editor leaves it as it found it, where an uninstaller cannot reach.
void EditorCommandsTest::theLoadDialogLeavesQtsSharedSettingsAsItFoundThem() {
  QFETCH(bool, anotherProgramsBefore);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // Files of a folder of the test's own; on Windows the registry of the test's Wine prefix.
  const TemporaryFolder settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  // Declared after settings, so it runs before that folder object is destroyed, and it runs on an
  // early return as well.
  const auto restored = qScopeGuard([] {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    if (settingsPlaceExists(QStringLiteral("QtProject"))) {
      QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QString());
      removeEmptySettingsPlace(QStringLiteral("QtProject"));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  });
  const auto sharedPlaceExists = [] { return settingsPlaceExists(QStringLiteral("QtProject")); };
  if (sharedPlaceExists()) QSKIP("Qt's shared settings are in use on this machine");
  if (anotherProgramsBefore) {
    // The block ends the life of this object before the dialog opens, and QSettings writes out
    // pending changes when it is destroyed.
    QSettings other(QSettings::UserScope, QStringLiteral("QtProject"));
    // FileDialog/lastVisited is a key that Qt's dialog writes itself, so it would change if the
    // dialog's state got through. Other/kept lies outside that group and would vanish if
    // everything were cleared.
    other.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///elsewhere"));
    other.setValue(QStringLiteral("Other/kept"), 1);
  }
  StateFile file(49);
  QWidget owner;
  owner.show();
  OpenDialog dialog(&owner);
  dialog.Filter = QStringLiteral("Genecyst States (*.gs*)|*.gs*");
  enterIntoTheFileDialog(fromPath(file.path));
  QVERIFY(dialog.ShowOpen());

  // The place must exist afterwards exactly when it did before. With nothing there at the start,
  // even an empty leftover fails the test.
  QCOMPARE(sharedPlaceExists(), anotherProgramsBefore);
  if (!anotherProgramsBefore) return;
  const QSettings after(QSettings::UserScope, QStringLiteral("QtProject"));
  // Comparing the full list of keys also catches additions by the dialog, which checking the two
  // values alone would miss.
  QCOMPARE(after.allKeys(),
           (QStringList{QStringLiteral("FileDialog/lastVisited"), QStringLiteral("Other/kept")}));
  QCOMPARE(after.value(QStringLiteral("FileDialog/lastVisited")).toString(),
           QStringLiteral("file:///elsewhere"));
}

// Supplies main with a QApplication and runs the class. Because the class with Q_OBJECT is
// declared in a source file and not in a header, moc's output has to be included after it.
QTEST_MAIN(EditorCommandsTest)
#include "editor_commands_test.moc"
