/*
 * Drives the character page with simulated keys, clicks and tab changes, and checks the effect on
 * the control's text, on the party in memory and, in some tests, on the saved file. A StateFile is
 * prepared on disk first, an Editor loads it, and a tab chooses the character to edit. Records are
 * encoded back to bytes, so that an edit can be judged by the offsets it touched. One set of boxes
 * serves the characters in turn, so the tests also follow what a box shows after a tab change or
 * once the focus has left it.
 */
#include "editor_fixture.h"
#include "savestate/party_block.h"

using namespace varnok;
using namespace varnok::testing;

// Test data travels in a QVariant, which needs the vector known as a metatype. The macro has to
// stand outside any namespace and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

constexpr int Shown = 4;  // the character every edit of the table goes to

// Character 4 starts with values that no edit of the table leaves in place.
StateFile pageFixture() {
  StateFile file(50);
  // Eight bytes without a NUL, so that a name row changes all eight: storing Sir puts other
  // letters over L, e, n and NUL over the remaining five.
  file.setName(Shown, {'L', 'e', 'n', 'a', 0xE9, 'x', 'y', 'z'});
  file.setByte(fileOffset(Shown, 10), 3);  // Class
  file.setByte(fileOffset(Shown, 37), 5);  // Item(2)
  file.setByte(fileOffset(Shown, 43), 0);  // Magic(3)
  file.setByte(fileOffset(Shown, 44), 3);  // Ailments
  // Each byte holds its own offset, 11 to 25. The numeric rows type 111 to 125, so their edits
  // always differ from what is here.
  for (std::size_t offset = 11; offset <= 25; ++offset)
    file.setByte(fileOffset(Shown, offset), static_cast<std::uint8_t>(offset));
  return file;
}

}  // namespace

// The class has no data members; each test makes its own Editor, so the tests depend on no order
// among themselves.
class CharacterPageTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds a test's rows by the _data suffix and runs the test once for each row, so the
  // two names must change together.
  void eachEditLandsInItsOwnMemberOnly_data();
  void eachEditLandsInItsOwnMemberOnly();
  void dontChangeNeverBringsBackAClearedAilment();
  void classWithoutAnEntryStaysUntilTheUserPicksOne();
  void editsStayWithTheirCharacterAcrossTabs();
  void leavingABoxShowsWhatTheRecordHolds_data();
  void leavingABoxShowsWhatTheRecordHolds();
  void aNameWithBytesAfterItsNulKeepsThemThroughFocusInAndOut();
  void everyBoxAndListSaysWhatItHolds();
};

void CharacterPageTest::eachEditLandsInItsOwnMemberOnly_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("how");  // type: replace the box's text by keys; pick: keys into a list
  QTest::addColumn<QString>("input");
  QTest::addColumn<std::vector<std::size_t>>("offsets");  // in the record
  QTest::addColumn<QByteArray>("bytes");                  // what those offsets then hold
  QTest::addColumn<QString>("shown");                     // the control's text afterwards

  const struct {
    const char* box;
    std::size_t offset;
  } numeric[] = {{"txtLevel", 11}, {"txtHPL", 13},  {"txtHPR", 15},  {"txtMPL", 16},
                 {"txtMPR", 17},   {"txtATTL", 18}, {"txtATTR", 19}, {"txtDEFL", 20},
                 {"txtDEFR", 21},  {"txtAGIL", 22}, {"txtAGIR", 23}, {"txtMOVL", 24},
                 {"txtMOVR", 25}};
  // The typed value is 100 plus the offset, 111 for txtLevel and 125 for txtMOVR. It fits a byte
  // and is different for each box, so a box wired to a neighbour's member fails by offset.
  for (const auto& n : numeric) {
    const int value = 100 + static_cast<int>(n.offset);
    QTest::addRow("%s stores only its own member", n.box)
        << n.box << "type" << QString::number(value) << std::vector<std::size_t>{n.offset}
        << QByteArray(1, static_cast<char>(value)) << QString::number(value);
  }
  // The text is read while the box still has the focus, so the limit shows during typing: 3 and 30
  // fit a byte, and the last 0 makes 300, which becomes 255.
  QTest::newRow("300 typed into txtHPR shows and stores 255")
      << "txtHPR"
      << "type"
      << "300" << std::vector<std::size_t>{15} << QByteArray("\xFF", 1) << "255";
  QTest::newRow("-5 typed into txtATTL shows and stores 0")
      << "txtATTL"
      << "type"
      << "-5" << std::vector<std::size_t>{18} << QByteArray(1, '\0') << "0";
  // 007 and 7 are the same number, so the text is left alone while the user types. It becomes 7
  // only when the focus leaves, as a later test checks.
  QTest::newRow("007 is stored as 7 and still shown as typed")
      << "txtMOVL"
      << "type"
      << "007" << std::vector<std::size_t>{24} << QByteArray("\x07", 1) << "007";

  const std::vector<std::size_t> name{0, 1, 2, 3, 4, 5, 6, 7};
  // The box keeps the whole text although the record takes only Sir; rewriting it at the space
  // would stop the user from typing on.
  QTest::newRow("a name with a space is stored up to the space, filled with NUL")
      << "txtName"
      << "type"
      << "Sir Max" << name << QByteArray("Sir\0\0\0\0\0", 8) << "Sir Max";
  QTest::newRow("a name beginning with a space is stored as eight NUL")
      << "txtName"
      << "type"
      << " Lead" << name << QByteArray(8, '\0') << " Lead";
  QTest::newRow("a name of eight letters is stored exactly")
      << "txtName"
      << "type"
      << "Abcdefgh" << name << QByteArray("Abcdefgh", 8) << "Abcdefgh";

  // The keys search the list by the beginning of its entries. The dash belongs to the search, so
  // that 12- cannot stop at a longer number beginning with 12.
  QTest::newRow("choosing 12-HERO stores class 12")
      << "cboClass"
      << "pick"
      << "12-" << std::vector<std::size_t>{10} << QByteArray("\x0C", 1) << "12-HERO";
  QTest::newRow("choosing 128-Medical Herb(E) in the third item stores item 2 only")
      << "cboItem(2)"
      << "pick"
      << "128-" << std::vector<std::size_t>{37} << QByteArray("\x80", 1) << "128-Medical Herb(E)";
  QTest::newRow("choosing 192-Heal(4) in the fourth magic stores magic 3 only")
      << "cboMagic(3)"
      << "pick"
      << "192-" << std::vector<std::size_t>{43} << QByteArray("\xC0", 1) << "192-Heal(4)";
  QTest::newRow("Set as OK clears the ailment")
      << "optAilments(1)"
      << "click"
      << "" << std::vector<std::size_t>{44} << QByteArray(1, '\0') << "Set as OK";
}

// Encodes the edited record before and after the input and collects the offsets that differ. These
// must be exactly the row's offsets, so a missing write and a stray one both fail, and the other
// characters' records must be equal to those read.
void CharacterPageTest::eachEditLandsInItsOwnMemberOnly() {
  QFETCH(QString, control);
  QFETCH(QString, how);
  QFETCH(QString, input);
  QFETCH(std::vector<std::size_t>, offsets);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, shown);

  StateFile file = pageFixture();
  Editor editor;
  editor.load(file.path);
  editor.clickTab(Shown);
  // A copy, since the edit below changes the party inside the editor.
  const PartyBlock asRead = editor.state.Party;
  const RecordBytes before = encodeRecord(asRead[Shown]);

  QWidget* widget = editor.find<QWidget>(control);
  QString text;
  if (how == QLatin1String("type")) {
    auto* box = qobject_cast<QLineEdit*>(widget);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, input);
    text = box->text();
  } else if (how == QLatin1String("pick")) {
    auto* list = qobject_cast<QComboBox*>(widget);
    list->setFocus();
    QTest::keyClicks(list, input);
    text = list->currentText();
  } else {
    auto* option = qobject_cast<QRadioButton*>(widget);
    // Clicks near the left edge, on the button itself. The middle of a wide option may lie beyond
    // its text, where a click does not count.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    QVERIFY(option->isChecked());
    text = option->text();
  }
  QCOMPARE(text, shown);

  const RecordBytes after = encodeRecord(editor.state.Party[Shown]);
  // Filled in rising order, so a row must list its offsets that way. A byte rewritten with its old
  // value is not seen, which is why the fixture's values differ from the rows' results.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < RecordSize; ++i)
    if (before[i] != after[i]) changed.push_back(i);
  QCOMPARE(changed, offsets);
  // QByteArray holds char, which may be signed: FF would then read as -1 and not match 255 without
  // the cast.
  for (std::size_t i = 0; i < offsets.size(); ++i)
    QCOMPARE(after[offsets[i]], static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]));
  // Party counts its characters from 1, as the tabs do.
  for (std::size_t n = 1; n <= CharacterCount; ++n)
    if (n != Shown) QVERIFY2(editor.state.Party[n] == asRead[n], "another record changed");
}

// The first option is checked after loading although the record holds ailment 3, so it stands for
// leaving the record alone. Choosing the second stores 0, and going back to the first must keep
// that 0, not fetch the 3 again.
void CharacterPageTest::dontChangeNeverBringsBackAClearedAilment() {
  StateFile file = pageFixture();
  Editor editor;
  editor.load(file.path);
  editor.clickTab(Shown);
  auto* keep = editor.find<QRadioButton>(QStringLiteral("optAilments(0)"));
  auto* clear = editor.find<QRadioButton>(QStringLiteral("optAilments(1)"));
  QVERIFY(keep->isChecked());
  QCOMPARE(editor.state.Party[Shown].Ailments, 3);
  QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(8, clear->height() / 2));
  QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(8, keep->height() / 2));
  QVERIFY(keep->isChecked());
  QCOMPARE(editor.state.Party[Shown].Ailments, 0);
}

void CharacterPageTest::classWithoutAnEntryStaysUntilTheUserPicksOne() {
  StateFile file(51);
  file.setByte(fileOffset(2, 10), 200);
  Editor editor;
  editor.load(file.path);
  editor.clickTab(2);
  QComboBox* classes = editor.list(QStringLiteral("cboClass"));
  // No entry stands for 200, so nothing is selected; the record must keep 200 all the same.
  QCOMPARE(classes->currentIndex(), -1);
  QCOMPARE(editor.state.Party[2].Class, 200);
  // The rest of the page is still filled.
  QCOMPARE(editor.box(QStringLiteral("txtMOVR"))->text(),
           QString::number(file.original[fileOffset(2, 25)]));
  // Going away and back fills the list again. If that counted as a choice, the empty selection
  // would overwrite the 200.
  editor.clickTab(1);
  editor.clickTab(2);
  QCOMPARE(editor.state.Party[2].Class, 200);
  classes->setFocus();
  QTest::keyClicks(classes, QStringLiteral("31-"));
  QCOMPARE(editor.state.Party[2].Class, 31);
}

void CharacterPageTest::editsStayWithTheirCharacterAcrossTabs() {
  StateFile file(52);
  Editor editor;
  editor.load(file.path);
  editor.clickTab(3);
  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Sir Max"));
  QLineEdit* hp = editor.box(QStringLiteral("txtHPL"));
  hp->selectAll();
  QTest::keyClicks(hp, QStringLiteral("77"));

  editor.clickTab(7);
  // The same box now edits character 7. Character 3's 77 has to be in its record already, because
  // the box's text is about to be replaced.
  hp->selectAll();
  QTest::keyClicks(hp, QStringLiteral("12"));
  editor.clickTab(3);
  // The box is filled from the record on return, and the record holds the name only up to the
  // space.
  QCOMPARE(name->text(), QStringLiteral("Sir"));
  QCOMPARE(hp->text(), QStringLiteral("77"));
  // The length is given because the constructor would otherwise stop at the first NUL and compare
  // three characters with eight.
  QCOMPARE(editor.state.Party[3].Name, std::u16string(u"Sir\0\0\0\0\0", 8));
  QCOMPARE(editor.state.Party[7].HPL, 12);

  // Emptying a box to retype it keeps the value until a number is there.
  hp->selectAll();
  QTest::keyClick(hp, Qt::Key_Backspace);
  QCOMPARE(editor.state.Party[3].HPL, 77);
  QTest::keyClicks(hp, QStringLiteral("5"));
  QCOMPARE(editor.state.Party[3].HPL, 5);
}

void CharacterPageTest::leavingABoxShowsWhatTheRecordHolds_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");  // once the focus has left
  QTest::addColumn<std::size_t>("offset");
  QTest::addColumn<QByteArray>("stored");
  // Neither a, a1 nor a1b begins with a number, so no key stores anything and the 74 set in the
  // test, hexadecimal 4A, stays.
  QTest::newRow("a1b into HP keeps 74 and shows 74")
      << "txtHPL"
      << "a1b"
      << "74" << std::size_t{13} << QByteArray("\x4A", 1);
  QTest::newRow("007 into Level stores 7 and shows 7")
      << "txtLevel"
      << "007"
      << "7" << std::size_t{11} << QByteArray("\x07", 1);
  // The fraction is rounded, not cut off, which would give 1.
  QTest::newRow("1.5 into MP stores 2 and shows 2")
      << "txtMPR"
      << "1.5"
      << "2" << std::size_t{17} << QByteArray("\x02", 1);
  QTest::newRow("Bob Smith into Name stores Bob and shows Bob")
      << "txtName"
      << "Bob Smith"
      << "Bob" << std::size_t{0} << QByteArray("Bob\0\0\0\0\0", 8);
}

// Showing what is stored goes through the boxes' own change handling, and must store nothing new:
// the file saved after the focus has left is the one saved before.
void CharacterPageTest::leavingABoxShowsWhatTheRecordHolds() {
  QFETCH(QString, control);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(std::size_t, offset);
  QFETCH(QByteArray, stored);
  StateFile file(51);
  file.setByte(fileOffset(2, 13), 74);
  Editor editor;
  editor.load(file.path);
  editor.clickTab(2);
  QLineEdit* box = editor.box(control);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, typed);
  // Bob Smith has nine characters and the name box takes eight, so the last h never arrives. The
  // text is still as typed here because the focus has not left.
  QCOMPARE(box->text(), typed.left(box->maxLength()));
  // Saved once before the focus leaves and once after, so that comparing the two files shows any
  // store caused by the box's new text.
  editor.save();
  const Bytes beforeLeaving = file.now();

  QTest::keyClick(box, Qt::Key_Tab);
  QVERIFY(!box->hasFocus());
  QCOMPARE(box->text(), shown);
  editor.save();
  QCOMPARE(editor.said.failures, QStringList());
  const Bytes saved = file.now();
  QCOMPARE(saved, beforeLeaving);
  for (qsizetype i = 0; i < stored.size(); ++i)
    QCOMPARE(saved[fileOffset(2, offset + std::size_t(i))], std::uint8_t(stored[i]));
}

// The box can show only Ann, while the record also holds x, y and z behind the NUL. Storing the
// name again from the box would fill those bytes with NUL, so passing through it without typing
// must not store.
void CharacterPageTest::aNameWithBytesAfterItsNulKeepsThemThroughFocusInAndOut() {
  StateFile file(52);
  file.setName(2, {'A', 'n', 'n', 0, 'x', 'y', 'z', 0});
  Editor editor;
  editor.load(file.path);
  editor.clickTab(2);
  const std::u16string asRead = editor.state.Party[2].Name;
  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  QLineEdit* before = editor.find<QLineEdit>(QStringLiteral("txtLevel"));
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cboClass"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), name);
  // Leaves the name a second time, now by a direct change of focus instead of the Tab key.
  before->setFocus();
  QCOMPARE(name->text(), QStringLiteral("Ann"));
  QCOMPARE(editor.state.Party[2].Name, asRead);
  editor.save();
  // Saving an untouched state must give back the whole file, byte for byte.
  QCOMPARE(file.now(), file.original);
}

void CharacterPageTest::everyBoxAndListSaysWhatItHolds() {
  // No state is loaded, so the descriptions have to be there from the start.
  Editor editor;
  const QString number = QStringLiteral("A number from 0 to 255");
  for (const char* name : {"txtLevel", "txtHPL", "txtHPR", "txtMPL", "txtMPR", "txtATTL", "txtATTR",
                           "txtDEFL", "txtDEFR", "txtAGIL", "txtAGIR", "txtMOVL", "txtMOVR"}) {
    QLineEdit* box = editor.box(QLatin1String(name));
    QCOMPARE(box->toolTip(), number);
    QCOMPARE(box->accessibleDescription(), number);
  }
  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  QCOMPARE(name->toolTip(), QStringLiteral("Up to 8 characters; the name ends at the first space"));
  QCOMPARE(name->accessibleDescription(), name->toolTip());
  // For these only the presence of a tooltip and its match with the accessible description are
  // checked, not the wording. txtExp is here for that reason although it is no list.
  QStringList lists{QStringLiteral("cboClass")};
  for (int i = 0; i < 4; ++i)
    lists << QStringLiteral("cboItem(%1)").arg(i) << QStringLiteral("cboMagic(%1)").arg(i);
  lists << QStringLiteral("txtExp");
  for (const QString& control : lists) {
    auto* widget = editor.find<QWidget>(control);
    QVERIFY2(!widget->toolTip().isEmpty(), qPrintable(control));
    QCOMPARE(widget->accessibleDescription(), widget->toolTip());
  }
}

// The test class is declared in a .cpp file, so the code moc makes for it has to be included
// below.
QTEST_MAIN(CharacterPageTest)
#include "character_page_test.moc"
