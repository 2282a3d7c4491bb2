/*
 * Drives the Backups window by keyboard and mouse, then checks the state file, the backup folder
 * and the party the editor holds. Tests that open the window do so through whileBackupsOpen, which
 * runs their checks from a timer because triggering the menu action does not return until the
 * window closes. What the window takes from a backup stays in memory until a save, while putting a
 * whole state back writes the file at once. Failures and questions are read from editor.said,
 * which also supplies the answer to the put-back question.
 */
#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "editor_fixture.h"
#include "savestate/backup_names.h"
#include "savestate/party_block.h"
#include "support/backup_faults.h"
#include "support/replace_faults.h"
#include "ui/frm_backups.h"
#include "ui/program.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

namespace fs = std::filesystem;

// A backup of state as the editor names one, made at 12:00 UTC on 15 June of this year plus
// minutes, so that the rows are heard without a year.
fs::path writeBackup(const fs::path& folder, const fs::path& state, const Bytes& bytes, int minutes,
                     bool firstCopy) {
  fs::path resolved;
  systemBackupFiles().resolve(state, resolved);
  const BackupName name = BackupName::of(resolved);
  // Minutes past the hour carry into it: 168 gives 14:48. They must stay under 720, or the hour
  // would pass 23.
  const LocalTime made{QDate::currentDate().year(), 6, 15, 12 + minutes / 60, minutes % 60, 0, 0};
  fs::create_directories(folder);
  const fs::path path = folder / BackupName::fileName(name.stem(made), 1, firstCopy);
  writeAll(path, bytes);
  return path;
}

// Decodes the party straight from a file's bytes, without the editor, to compare with what the
// editor holds. The length is not checked: state must reach at least PartyBlockOffset +
// PartyBlockSize bytes.
PartyBlock partyOf(const Bytes& state) {
  return decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize>(
      state.data() + PartyBlockOffset, PartyBlockSize));
}

// Selecting the old text first makes the typed digits replace it. The character's tab stays in
// front afterwards, which later checks of txtLevel rely on.
void typeLevel(Editor& editor, int character, int level) {
  editor.clickTab(character);
  QLineEdit* box = editor.box(QStringLiteral("txtLevel"));
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, QString::number(level));
}

// Runs act on the Backups window once it is up, then closes it with Escape if act left it open.
void whileBackupsOpen(Editor& editor, const std::function<void(frmBackups&)>& act) {
  // Tells whether act was reached; without it, checks inside act that never ran would pass
  // unnoticed.
  bool ran = false;
  std::function<void()> look;
  look = [&] {
    auto* window = qobject_cast<frmBackups*>(QApplication::activeModalWidget());
    // The window may not be up at the first look, so this tries again every 10 ms. look refers to
    // itself and to locals here, which stay alive because the trigger below blocks.
    if (window == nullptr) return QTimer::singleShot(10, look);
    // Keyboard focus belongs to the active window, so the checks of focusWidget need this one to
    // be active.
    QApplication::setActiveWindow(window);
    act(*window);
    ran = true;
    // A failed QVERIFY or QCOMPARE in act returns only from act, so this line still closes the
    // window; otherwise the trigger would never return and the test would hang.
    if (window->isVisible()) QTest::keyClick(window, Qt::Key_Escape);
  };
  QTimer::singleShot(0, look);
  // The timer must be set before this call, which runs the window's event loop until the window
  // closes.
  editor.action(QStringLiteral("mnuFileBackups"))->trigger();
  QVERIFY(ran);
  QApplication::setActiveWindow(&editor.window);
  QVERIFY(QTest::qWaitForWindowActive(&editor.window));
}

template <class T>
T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  // QVERIFY cannot be used here, since it returns no value on failure; a missing control ends the
  // whole program instead.
  if (found == nullptr) qFatal("no control named %s", name);
  return found;
}

// Presses a button from the keyboard: Tab reaches it, Space presses it. (Its mnemonic would
// press it too, after the flash a button shows for one.)
void press(QWidget& window, const char* name) {
  auto* button = child<QPushButton>(window, name);
  // Every button but Close must carry a mnemonic. A failure here leaves only this helper, so the
  // caller goes on with the button unpressed.
  QVERIFY(button->text().contains(QLatin1Char('&')) || button->text() == QStringLiteral("Close"));
  button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button, Qt::Key_Space);
}

QStringList rows(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Chooses the row of the differences that begins with prefix, as a click does.
void clickRow(QListWidget* list, const QString& prefix) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(prefix)) {
      // The click goes to the viewport, which is the widget that receives a list's mouse events
      // and the one visualItemRect measures in.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(list->item(i)).center());
      return;
    }
  QFAIL(qPrintable(QStringLiteral("no row begins with ") + prefix));
}

}  // namespace

// Qt Test runs the private slots in the order declared, and feeds a test the rows of the slot with
// the same name plus _data.
class BackupsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { describeProgram(); }
  void withoutAStateItSaysOneMustBeLoaded();
  void listsTheBackupsNewestFirst_data();
  void listsTheBackupsNewestFirst();
  void everyControlIsNamedAndReachedByKeyboard();
  void takingOneCharacterThenSaveWritesItAfterANewBackup();
  void takingAllCharactersThenSaveWritesTheBackupsParty();
  void puttingTheWholeStateBackMakesTheFileTheBackup();
  void aPutBackThatFailsOrIsCancelledLeavesTheState();
};

// The action can be triggered with nothing loaded: it reports one failure and returns by itself,
// so no modal window is left waiting.
void BackupsWindowTest::withoutAStateItSaysOneMustBeLoaded() {
  Editor editor;
  editor.action(QStringLiteral("mnuFileBackups"))->trigger();
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY(editor.said.failures[0].contains(QStringLiteral("A state must be loaded first")));
  QCOMPARE(editor.action(QStringLiteral("mnuFileBackups"))->text(),
           QStringLiteral("&Backups\u2026"));
}

// The counts cover the empty message, a single row that is both newest and first copy, and a list
// where those are different rows.
void BackupsWindowTest::listsTheBackupsNewestFirst_data() {
  QTest::addColumn<int>("count");
  QTest::newRow("none") << 0;
  QTest::newRow("one") << 1;
  QTest::newRow("twenty-five") << 25;
}

void BackupsWindowTest::listsTheBackupsNewestFirst() {
  QFETCH(int, count);
  StateFile file(130);
  Editor editor;
  // Copies are seven minutes apart, so 25 of them run from 12:00 to 14:48 UTC. The first written
  // is the oldest and the only one marked as first copy.
  for (int i = 0; i < count; ++i)
    writeBackup(editor.backupFolder(), file.path, file.original, i * 7, i == 0);
  editor.load(file.path);
  whileBackupsOpen(editor, [&](frmBackups& window) {
    auto* list = child<QListWidget>(window, "lstBackups");
    auto* none = child<QLabel>(window, "lblNoBackups");
    QCOMPARE(list->count(), count);
    QCOMPARE(list->isVisible(), count > 0);
    QCOMPARE(none->isVisible(), count == 0);
    QCOMPARE(child<QPushButton>(window, "cmdTake")->isEnabled(), count > 0);
    QCOMPARE(child<QPushButton>(window, "cmdPutBack")->isEnabled(), count > 0);
    const QString folder = QDir::toNativeSeparators(fromPath(editor.backupFolder()));
    if (count == 0) {
      QVERIFY(none->text().contains(QStringLiteral("no backups of this state yet")));
      QVERIFY(none->text().contains(folder));
      // With the list of backups hidden and the take and put-back buttons disabled, focus starts
      // on Close.
      QCOMPARE(QApplication::focusWidget(), child<QPushButton>(window, "cmdClose"));
      QVERIFY(window.grab().save(QStringLiteral(VARNOK_RENDER_DIR "/frmBackups_none.png")));
      return;
    }
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), list);
    // Matches a time such as 15 June 14:48. Day and hour are left open, but a year between month
    // and time would not match.
    const QString time = QStringLiteral("\\d{1,2} June \\d\\d:\\d\\d");
    // Reads the text given to screen readers, which is worded differently from the text the row
    // displays.
    const auto heard = [&](int row) {
      return list->item(row)->data(Qt::AccessibleTextRole).toString();
    };
    const QString size = QStringLiteral(", 72,400 bytes$");
    if (count == 1) {
      QVERIFY2(QRegularExpression(QStringLiteral("^newest, ") + time +
                                  QStringLiteral(", first copy") + size)
                   .match(heard(0))
                   .hasMatch(),
               qPrintable(heard(0)));
      QVERIFY(list->item(0)->text().endsWith(QStringLiteral("first copy, kept for good")));
      return;
    }
    // The pattern is anchored at both ends, so a newest row wrongly marked as first copy fails.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^newest, ") + time + size).match(heard(0)).hasMatch(),
        qPrintable(heard(0)));
    // Rows between the ends must carry neither mark: with 25 backups, rows 1 to 23.
    for (int row = 1; row + 1 < count; ++row)
      QVERIFY2(QRegularExpression(QStringLiteral("^") + time + size).match(heard(row)).hasMatch(),
               qPrintable(heard(row)));
    QVERIFY2(QRegularExpression(QStringLiteral("^") + time + QStringLiteral(", first copy") + size)
                 .match(heard(count - 1))
                 .hasMatch(),
             qPrintable(heard(count - 1)));
    // Newest first: the times in the rows go down, the first copy last.
    const auto minutes = [&](int row) {
      const QString t =
          QRegularExpression(QStringLiteral("(\\d\\d):(\\d\\d)")).match(heard(row)).captured(0);
      return QTime::fromString(t, QStringLiteral("HH:mm"));
    };
    for (int row = 1; row < count; ++row) QVERIFY(minutes(row) < minutes(row - 1));
    // Each backup holds the same bytes as the loaded state, so the chosen one has nothing to list.
    QCOMPARE(rows(child<QListWidget>(window, "lstDifferences")), QStringList{"no difference"});
  });
}

void BackupsWindowTest::everyControlIsNamedAndReachedByKeyboard() {
  StateFile file(131);
  Editor editor;
  writeBackup(editor.backupFolder(), file.path, file.original, 0, true);
  // Changed after the backup was written, so the two differ in just this byte. A level of 255
  // wraps to 0, which still differs.
  file.setByte(LevelOfCharacter3, static_cast<std::uint8_t>(file.original[LevelOfCharacter3] + 1));
  editor.load(file.path);
  whileBackupsOpen(editor, [&](frmBackups& window) {
    const QList<QWidget*> order{
        child<QWidget>(window, "lstBackups"), child<QWidget>(window, "lstDifferences"),
        child<QWidget>(window, "cmdTake"), child<QWidget>(window, "cmdPutBack"),
        child<QWidget>(window, "cmdClose")};
    for (QWidget* control : order) {
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
      QVERIFY(spoken != nullptr);
      QVERIFY2(!spoken->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
      QVERIFY2(!spoken->text(QAccessible::Description).isEmpty(),
               qPrintable(control->objectName()));
    }
    // The rows are heard as the list gives them to a screen reader.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(order[0]);
    QVERIFY(list->childCount() >= 1);
    QVERIFY2(list->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("newest, ")),
             qPrintable(list->child(0)->text(QAccessible::Name)));
    // Focus is checked before each Tab, so a control out of order is caught where it occurs; the
    // last one is checked after the loop.
    for (int i = 0; i + 1 < order.size(); ++i) {
      QCOMPARE(QApplication::focusWidget(), order[i]);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), order.back());
    // Each label's mnemonic takes the focus to its list.
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), order[1]);
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), order[0]);
    const QStringList differences = rows(child<QListWidget>(window, "lstDifferences"));
    QCOMPARE(differences.size(), 1);
    // A name may follow P.3 or be absent, because the bytes it comes from are random.
    QVERIFY2(QRegularExpression(QStringLiteral("^P\\.3( .*)?: Level \\d+ \u2192 \\d+$"))
                 .match(differences[0])
                 .hasMatch(),
             qPrintable(differences[0]));
    QVERIFY(window.grab().save(QStringLiteral(VARNOK_RENDER_DIR "/frmBackups.png")));
  });
  QVERIFY(!QApplication::activeModalWidget());
}

void BackupsWindowTest::takingOneCharacterThenSaveWritesItAfterANewBackup() {
  StateFile file(132);
  // Known levels replace the seeded ones, so that the values listed and restored below can be
  // written out.
  file.setByte(LevelOfCharacter3, 10);
  file.setByte(fileOffset(5, 11), 20);
  Editor editor;
  editor.load(file.path);
  typeLevel(editor, 3, 99);
  typeLevel(editor, 5, 98);
  editor.save();
  const Bytes edited = file.now();
  // The first save copied the file as it was before the edits, with levels 10 and 20.
  QCOMPARE(listBackups(editor.backupFolder(), file.path).size(), 1u);

  // Loads the saved file afresh, so the window compares the backup with levels 99 and 98.
  editor.load(file.path);
  whileBackupsOpen(editor, [&](frmBackups& window) {
    auto* differences = child<QListWidget>(window, "lstDifferences");
    QCOMPARE(differences->count(), 2);
    // The backup's value stands left of the arrow, the loaded state's value right.
    QVERIFY(differences->item(0)->text().contains(QStringLiteral("Level 10 \u2192 99")));
    // A chosen row limits the take to its character; with none chosen, the whole party is taken.
    clickRow(differences, QStringLiteral("P.3"));
    press(window, "cmdTake");
    QCOMPARE(editor.state.Party[3].Level, 10);
    QCOMPARE(editor.state.Party[5].Level, 98);
    // The row left is character 5's, still 98 against the backup's 20.
    QCOMPARE(differences->count(), 1);
  });
  QCOMPARE(file.now(), edited);  // nothing written until Save
  editor.save();
  QCOMPARE(editor.said.failures, QStringList());
  // Only character 3's level goes back to 10, so a save that also reverted character 5 would fail.
  Bytes expected = edited;
  expected[LevelOfCharacter3] = 10;
  QCOMPARE(file.now(), expected);
  const auto backups = listBackups(editor.backupFolder(), file.path);
  QCOMPARE(backups.size(), 2u);
  // The list is newest first, so entry 0 is the copy made just before this save, still with level
  // 99.
  QCOMPARE(readAll(backups[0]), edited);
}

void BackupsWindowTest::takingAllCharactersThenSaveWritesTheBackupsParty() {
  StateFile file(133);
  file.setByte(LevelOfCharacter3, 10);
  Editor editor;
  editor.load(file.path);
  typeLevel(editor, 3, 99);
  // Character 30 is edited last so that its tab is in front when the party is taken; the box
  // checked below shows whether the visible controls were refreshed.
  typeLevel(editor, 30, 77);
  editor.save();
  const Bytes edited = file.now();
  whileBackupsOpen(editor, [&](frmBackups& window) {
    press(window, "cmdTake");
    QCOMPARE(rows(child<QListWidget>(window, "lstDifferences")), QStringList{"no difference"});
  });
  QVERIFY(editor.state.Party == partyOf(file.original));
  QCOMPARE(editor.box(QStringLiteral("txtLevel"))->text(),
           QString::number(file.original[fileOffset(30, 11)]));
  editor.save();
  // Every byte matches again, so the save changed nothing outside the two edited levels.
  QCOMPARE(file.now(), file.original);
  const auto backups = listBackups(editor.backupFolder(), file.path);
  QCOMPARE(backups.size(), 2u);
  QCOMPARE(readAll(backups[0]), edited);
}

void BackupsWindowTest::puttingTheWholeStateBackMakesTheFileTheBackup() {
  StateFile file(134);
  Editor editor;
  editor.load(file.path);
  typeLevel(editor, 3, 99);
  editor.save();
  // The emulator saves its state again: another place in the game, and a longer file.
  Bytes emulators = stateBytes(StateLength + 16, 135);
  // Written behind the editor's back, so the file on disk no longer matches what the editor loaded
  // or saved.
  writeAll(file.path, emulators);
  editor.said.restore = true;
  whileBackupsOpen(editor, [&](frmBackups& window) {
    press(window, "cmdPutBack");
    // A successful put-back closes the window itself, before the helper would send Escape.
    QVERIFY(!window.isVisible());
  });
  QCOMPARE(editor.said.restoreQuestions.size(), 1);
  QVERIFY(editor.said.restoreQuestions[0].contains(QStringLiteral("the emulator's own state")));
  QCOMPARE(editor.said.failures, QStringList());
  // Compares lengths too, so extra bytes left from the longer file would fail.
  QCOMPARE(file.now(), file.original);
  const auto backups = listBackups(editor.backupFolder(), file.path);
  QCOMPARE(backups.size(), 2u);
  // The file about to be overwritten was backed up first, so the emulator's newer state can still
  // be recovered.
  QCOMPARE(readAll(backups[0]), emulators);
  // The editor took up the restored party without a separate load.
  QVERIFY(editor.state.Party == partyOf(file.original));
  QCOMPARE(editor.box(QStringLiteral("txtLevel"))->text(),
           QString::number(file.original[LevelOfCharacter3]));
  // Save goes on from the state put back, without another copy of it.
  typeLevel(editor, 3, 42);
  editor.save();
  // Expects exactly one changed byte, so the seed must give character 3 a level other than 42.
  QCOMPARE(differingOffsets(file.original, file.now()),
           std::vector<std::size_t>{LevelOfCharacter3});
}

void BackupsWindowTest::aPutBackThatFailsOrIsCancelledLeavesTheState() {
  StateFile file(136);
  Editor editor;
  FailingReplace replace;
  editor.window.setReplaceFiles(replace);
  editor.load(file.path);
  typeLevel(editor, 3, 99);
  editor.save();
  const Bytes saved = file.now();

  whileBackupsOpen(editor, [&](frmBackups& window) {
    press(window, "cmdPutBack");  // the question is answered Cancel
    QVERIFY(window.isVisible());
  });
  QCOMPARE(file.now(), saved);
  // Cancelling makes no backup; the one here comes from the save above.
  QCOMPARE(listBackups(editor.backupFolder(), file.path).size(), 1u);

  editor.said.restore = true;
  // The editor already holds this object, and replace checks failAt at each call, so the fault
  // takes effect from here on.
  replace.failAt = ReplaceStep::Replace;
  whileBackupsOpen(editor, [&](frmBackups& window) {
    press(window, "cmdPutBack");
    QVERIFY(window.isVisible());
  });
  QCOMPARE(file.now(), saved);
  QCOMPARE(editor.said.failures.size(), 1);
  QVERIFY2(editor.said.failures[0].contains(QStringLiteral("could not be put back")) &&
               editor.said.failures[0].contains(QStringLiteral("was not changed")),
           qPrintable(editor.said.failures[0]));
  // Hidden files are listed too, so a new file left behind by the failed replacement would show up
  // beside the state.
  QCOMPARE(QDir(file.folder.path()).entryList(QDir::Files | QDir::Hidden),
           QStringList{QStringLiteral("state.gs0")});
  // The edited level survives in memory: the backup's party is not taken up when the file could
  // not be replaced.
  QCOMPARE(editor.state.Party[3].Level, 99);
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(BackupsWindowTest)
#include "backups_window_test.moc"
