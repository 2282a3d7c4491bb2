/*
 * Checks what a screen reader is told about the editor's window, by asking Qt's accessible
 * interfaces directly and comparing their answers with the widgets and the record being edited.
 * Most tests write chosen bytes into a state file, load it into a fresh editor, and then drive the
 * window by mouse, keyboard or accessible action. The bytes have to be in the file before the
 * load, because the boxes and lists are filled from what it reads. Slots ending in _data fill a
 * table, and Qt Test runs the slot of the same name once for each row.
 */
#include <QAccessible>
#include <QLabel>

#include "editor_fixture.h"

using namespace varnok;
using namespace varnok::testing;

namespace {

// Does not return null: qFatal ends the program and names the object, so callers use the result
// unchecked. QVERIFY would not compile here, as it returns without a value. Qt owns the interface,
// so callers must not delete it.
QAccessibleInterface* accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  if (found == nullptr) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
  return found;
}

// The 1-based numbers of the tabs a screen reader is told are selected.
QList<int> selectedTabs(QAccessibleInterface* list) {
  // Collects a list rather than one number, so that two selected tabs, or none, show up in a
  // comparison.
  QList<int> selected;
  for (int i = 0; i < list->childCount(); ++i)
    if (list->child(i)->state().selected) selected << i + 1;
  return selected;
}

// The whole text a screen reader reads through an interface's text interface.
QString wholeText(QAccessibleInterface* control) {
  QAccessibleTextInterface* text = control->textInterface();
  // The marker makes a missing text interface fail as a readable mismatch instead of a crash on a
  // null pointer.
  if (text == nullptr) return QStringLiteral("<no text interface>");
  return text->text(0, text->characterCount());
}

}  // namespace

// Holds no state between tests: each slot builds its own editor. A new test must be a private slot
// for Qt Test to find it, and its table must be a slot of the same name with _data added.
class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void tabStripIsAPageTabListOfThirtyTabs();
  void selectedTabFollowsClicksKeysAndThePressAction_data();
  void selectedTabFollowsClicksKeysAndThePressAction();
  void everyBoxAndListIsNamedByItsLabel_data();
  void everyBoxAndListIsNamedByItsLabel();
  void eachListsEntryIsItsTextBeforeAndAfterAChange_data();
  void eachListsEntryIsItsTextBeforeAndAfterAChange();
  void eachBoxsTextIsOneRunThatAScreenReaderReadsWhole_data();
  void eachBoxsTextIsOneRunThatAScreenReaderReadsWhole();
  void anEditAScreenReaderAsksForGoesIntoTheRecord();
  void theTabLeftBehindIsNoLongerSelected_data();
  void theTabLeftBehindIsNoLongerSelected();
  void tabEntersTheAilmentsPairOnTheSelectedOption_data();
  void tabEntersTheAilmentsPairOnTheSelectedOption();
};

void AccessibilityTest::tabStripIsAPageTabListOfThirtyTabs() {
  // No state is loaded, so the strip has to offer all its tabs from the moment the window exists.
  Editor editor;
  TabStrip* tabs = editor.tabs();
  QAccessibleInterface* list = accessible(tabs);
  QCOMPARE(list->role(), QAccessible::PageTabList);
  QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Characters"));
  QCOMPARE(list->childCount(), 30);
  for (int i = 0; i < 30; ++i) {
    QAccessibleInterface* tab = list->child(i);
    QVERIFY(tab != nullptr);
    QCOMPARE(tab->role(), QAccessible::PageTab);
    QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("P.%1").arg(i + 1));
    // parent and indexOfChild have to undo child, since a screen reader walks the tree both ways.
    QCOMPARE(tab->parent(), list);
    QCOMPARE(list->indexOfChild(tab), i);
    QCOMPARE(list->child(i), tab);  // the same object every time it is asked for
    // Accessible rectangles are in screen coordinates, so the tab's corner is mapped from the
    // strip's own. tabRect counts tabs from 1 and child from 0, hence the i + 1.
    const QRect onScreen(tabs->mapToGlobal(tabs->tabRect(i + 1).topLeft()),
                         tabs->tabRect(i + 1).size());
    QCOMPARE(tab->rect(), onScreen);
    // The centre is used because it lies clear of the edges where neighbouring tabs meet.
    QCOMPARE(list->childAt(onScreen.center().x(), onScreen.center().y()), tab);
  }
  // The strip holds the focus when the window opens, so the first tab is selected and focused.
  QCOMPARE(selectedTabs(list), QList<int>{1});
  QVERIFY(list->child(0)->state().focused);
  QCOMPARE(list->focusChild(), list->child(0));
}

void AccessibilityTest::selectedTabFollowsClicksKeysAndThePressAction_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("selected");
  // The test splits how at the blank: the first word picks the route, the second the tab or key.
  QTest::newRow("a click on P.5 selects P.5") << "click 5" << 5;
  QTest::newRow("Right from P.1 selects P.2") << "key Right" << 2;
  QTest::newRow("End selects P.30") << "key End" << 30;
  QTest::newRow("the press action of P.8 selects P.8") << "press 8" << 8;
}

void AccessibilityTest::selectedTabFollowsClicksKeysAndThePressAction() {
  QFETCH(QString, how);
  QFETCH(int, selected);
  StateFile file(80);
  Editor editor;
  editor.load(file.path);
  // Puts the focus outside the strip, so the click and press rows do not start with a focus the
  // strip already had.
  editor.find<QLineEdit>(QStringLiteral("txtName"))->setFocus();
  QAccessibleInterface* list = accessible(editor.tabs());

  const QStringList words = how.split(QLatin1Char(' '));
  if (words[0] == QLatin1String("click")) {
    editor.clickTab(words[1].toInt());
  } else if (words[0] == QLatin1String("key")) {
    editor.tabs()->setFocus();
    // Any key word but End is sent as Right, so a row for another key needs its own case here.
    QTest::keyClick(editor.tabs(), words[1] == QLatin1String("End") ? Qt::Key_End : Qt::Key_Right);
  } else {
    // Children count from 0, so "press 8" takes child 7, which is P.8.
    QAccessibleActionInterface* actions = list->child(words[1].toInt() - 1)->actionInterface();
    QVERIFY(actions != nullptr);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
  }

  QCOMPARE(selectedTabs(list), QList<int>{selected});
  QCOMPARE(editor.state.Current, selected);
  // The selected tab is the focused one whenever the strip has the focus.
  QAccessibleInterface* tab = list->child(selected - 1);
  // The rows do not say whether the strip ends up with the focus. Either way the tab's state must
  // agree with it, and without the focus the strip must report no focused child.
  QCOMPARE(tab->state().focused, editor.tabs()->hasFocus());
  QCOMPARE(list->focusChild(), editor.tabs()->hasFocus() ? tab : nullptr);
  for (int i = 0; i < 30; ++i)
    if (i != selected - 1) QVERIFY(!list->child(i)->state().focused);
}

void AccessibilityTest::everyBoxAndListIsNamedByItsLabel_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("label");  // the label whose buddy it is; empty for none
  // Names each row after its control and expected name. The texts are copied into QString columns,
  // so the byte arrays built in the loop below need to last only until the call returns.
  const auto row = [](const char* control, const char* name, const char* label) {
    QTest::addRow("%s is named \"%s\"", control, name) << control << name << label;
  };
  row("txtName", "Name", "Label1(0)");
  row("cboClass", "Class", "Label1(1)");
  row("txtLevel", "Level", "Label1(2)");
  // In a left and right pair only the left box is the buddy of the caption, so the right one has
  // an empty label and must get its name another way.
  row("txtHPL", "HP, left", "Label1(3)");
  row("txtHPR", "HP, right", "");
  row("txtMPL", "MP, left", "Label1(4)");
  row("txtMPR", "MP, right", "");
  row("txtExp", "Experience", "Label1(5)");
  row("txtATTL", "Attack, left", "Label1(6)");
  row("txtATTR", "Attack, right", "");
  row("txtDEFL", "Defense, left", "Label1(7)");
  row("txtDEFR", "Defense, right", "");
  row("txtAGIL", "Agility, left", "Label1(8)");
  row("txtAGIR", "Agility, right", "");
  row("txtMOVL", "Movement, left", "Label1(9)");
  row("txtMOVR", "Movement, right", "");
  // The accent in the name is U+00B4, not an apostrophe, and the comparison is exact.
  row("optAilments(0)", "Ailments: Don\u00B4t change", "Label1(10)");
  row("optAilments(1)", "Ailments: Set as OK", "");
  // Controls count from 0, spoken names from 1, and the captions run on from the rows above. For i
  // = 0 the rows are cboItem(0), "Item 1", Label1(11) and cboMagic(0), "Magic 1", Label1(15); the
  // last magic caption is Label1(18).
  for (int i = 0; i < 4; ++i) {
    const QByteArray item = QStringLiteral("cboItem(%1)").arg(i).toLatin1();
    const QByteArray itemName = QStringLiteral("Item %1").arg(i + 1).toLatin1();
    const QByteArray itemLabel = QStringLiteral("Label1(%1)").arg(11 + i).toLatin1();
    row(item.constData(), itemName.constData(), itemLabel.constData());
    const QByteArray magic = QStringLiteral("cboMagic(%1)").arg(i).toLatin1();
    const QByteArray magicName = QStringLiteral("Magic %1").arg(i + 1).toLatin1();
    const QByteArray magicLabel = QStringLiteral("Label1(%1)").arg(15 + i).toLatin1();
    row(magic.constData(), magicName.constData(), magicLabel.constData());
  }
}

void AccessibilityTest::everyBoxAndListIsNamedByItsLabel() {
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QString, label);
  StateFile file(81);
  file.setByte(fileOffset(1, 10), 5);  // a class with an entry
  Editor editor;
  // Loaded, every list has an entry picked; a list must keep its name, not take the entry's.
  editor.load(file.path);
  QWidget* widget = editor.find<QWidget>(control);
  if (auto* list = qobject_cast<QComboBox*>(widget)) {
    // With no entry picked, a list that wrongly took its entry as its name could go unnoticed
    // below.
    QVERIFY(list->currentIndex() >= 0);
    QCOMPARE(accessible(widget)->text(QAccessible::Value), list->currentText());
  }
  QAccessibleInterface* named = accessible(widget);
  QCOMPARE(named->text(QAccessible::Name), name);
  // Must come before the search for the caption, as an empty label names none.
  if (label.isEmpty()) return;

  auto* caption = editor.find<QLabel>(label);
  QCOMPARE(caption->buddy(), widget);
  // In a label with a buddy, QLabel turns an & into an Alt shortcut that moves the focus to the
  // buddy.
  QVERIFY2(!caption->text().contains(QLatin1Char('&')), "a caption carries no mnemonic");
  // This asks for the interfaces that label the control; there must be exactly one, the caption
  // itself.
  const auto relations = named->relations(QAccessible::Label);
  QCOMPARE(relations.size(), 1);
  QCOMPARE(relations.front().first, accessible(caption));
}

void AccessibilityTest::eachListsEntryIsItsTextBeforeAndAfterAChange_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<std::size_t>("offset");  // of the list's code in the record
  // Qt Test insists that a value has its column's exact type, so a bare 10, an int, would stop the
  // run. 40 + i further down is already a size_t.
  QTest::newRow("cboClass") << "cboClass" << std::size_t{10};
  // Item codes sit two bytes apart, while magic codes take consecutive bytes from 40 to 43.
  const std::array<std::size_t, 4> items{33, 35, 37, 39};
  for (std::size_t i = 0; i < 4; ++i) {
    QTest::addRow("cboItem(%zu)", i) << QStringLiteral("cboItem(%1)").arg(i) << items[i];
    QTest::addRow("cboMagic(%zu)", i) << QStringLiteral("cboMagic(%1)").arg(i) << 40 + i;
  }
}

// Qt 6.4's AT-SPI bridge passes a list's entry on only through a text interface; a reader finds the
// entry there, selected as a whole, on focus and after each change.
void AccessibilityTest::eachListsEntryIsItsTextBeforeAndAfterAChange() {
  QFETCH(QString, control);
  QFETCH(std::size_t, offset);
  StateFile file(83);
  // Code 7 picks entry 7 in each of these lists, and leaves entry 8 for the Down key to reach.
  file.setByte(fileOffset(1, offset), 7);
  Editor editor;
  editor.load(file.path);
  QComboBox* list = editor.list(control);
  QAccessibleInterface* spoken = accessible(list);
  QCOMPARE(wholeText(spoken), list->itemText(7));
  QCOMPARE(spoken->textInterface()->selectionCount(), 1);
  // Starting from -1 makes a call that leaves the positions unset show up as a mismatch.
  int start = -1;
  int end = -1;
  spoken->textInterface()->selection(0, &start, &end);
  QCOMPARE(std::pair(start, end), std::pair(0, int(list->itemText(7).size())));
  // Asks for the run of equal formatting around offset 2, which must span the whole entry. This
  // needs an entry of at least three characters.
  spoken->textInterface()->attributes(2, &start, &end);
  QCOMPARE(std::pair(start, end), std::pair(0, int(list->itemText(7).size())));

  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentIndex(), 8);
  // spoken was fetched before the key press, so the interface must follow the list rather than
  // keep the text it first gave.
  QCOMPARE(wholeText(spoken), list->itemText(8));
  spoken->textInterface()->selection(0, &start, &end);
  QCOMPARE(std::pair(start, end), std::pair(0, int(list->itemText(8).size())));
}

void AccessibilityTest::eachBoxsTextIsOneRunThatAScreenReaderReadsWhole_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("shown");
  // The first three texts come from bytes the test writes before loading; the last corresponds to
  // none of them.
  QTest::newRow("the name box") << "txtName"
                                << "Brenna";
  QTest::newRow("a two-digit box") << "txtHPL"
                                   << "74";
  QTest::newRow("a three-digit box") << "txtLevel"
                                     << "200";
  QTest::newRow("the read-only box") << "txtExp"
                                     << "Next version..";
}

// Qt 6.4 gives a text box's text as runs of one character each; Orca joins the runs it is given
// and reads the box without its last character.
void AccessibilityTest::eachBoxsTextIsOneRunThatAScreenReaderReadsWhole() {
  QFETCH(QString, control);
  QFETCH(QString, shown);
  StateFile file(86);
  // The name fills eight bytes, and the two zeros after its six letters must not appear in the
  // box.
  file.setName(1, {'B', 'r', 'e', 'n', 'n', 'a', 0, 0});
  file.setByte(fileOffset(1, 13), 74);
  file.setByte(fileOffset(1, 11), 200);
  Editor editor;
  editor.load(file.path);
  QLineEdit* box = editor.box(control);
  QCOMPARE(box->text(), shown);
  QAccessibleInterface* spoken = accessible(box);
  QCOMPARE(spoken->role(), QAccessible::EditableText);
  // Compared with the box itself, so the same lines serve both the read-only row and those that
  // can be edited.
  QCOMPARE(spoken->state().readOnly, box->isReadOnly());
  QCOMPARE(spoken->state().editable, !box->isReadOnly());
  QCOMPARE(wholeText(spoken), shown);
  QCOMPARE(spoken->text(QAccessible::Value), shown);
  // Each offset must report the same run: all six in "Brenna" give 0 to 6, where runs of one
  // character would give 0 to 1, then 1 to 2, and so on.
  for (int offset = 0; offset < shown.size(); ++offset) {
    int start = -1;
    int end = -1;
    spoken->textInterface()->attributes(offset, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(shown.size())));
  }
  box->setFocus();
  box->selectAll();
  int start = -1;
  int end = -1;
  spoken->textInterface()->selection(0, &start, &end);
  QCOMPARE(std::pair(start, end), std::pair(0, int(shown.size())));
  // The box holds a single line, so the line at offset 0 is the whole text.
  QCOMPARE(spoken->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
           shown);
}

void AccessibilityTest::anEditAScreenReaderAsksForGoesIntoTheRecord() {
  StateFile file(87);
  file.setByte(fileOffset(1, 11), 12);
  Editor editor;
  editor.load(file.path);
  QAccessibleInterface* level = accessible(editor.box(QStringLiteral("txtLevel")));
  // Offset 2 is just past the end of "12", so the insertion makes 123. The record must have it at
  // once, with no key press or change of focus.
  level->editableTextInterface()->insertText(2, QStringLiteral("3"));
  QCOMPARE(editor.state.Party[1].Level, 123);
  // 300 does not fit the level's single byte, so both the box and the record must end at 255.
  level->editableTextInterface()->replaceText(0, 3, QStringLiteral("300"));
  QCOMPARE(editor.box(QStringLiteral("txtLevel"))->text(), QStringLiteral("255"));
  QCOMPARE(editor.state.Party[1].Level, 255);
  QAccessibleInterface* experience = accessible(editor.box(QStringLiteral("txtExp")));
  // The box is read-only, so a deletion asked for through its interface must leave the text whole.
  experience->editableTextInterface()->deleteText(0, 4);
  QCOMPARE(editor.box(QStringLiteral("txtExp"))->text(), QStringLiteral("Next version.."));
}

void AccessibilityTest::theTabLeftBehindIsNoLongerSelected_data() {
  QTest::addColumn<QString>("how");
  // The test starts on P.3, so Right and Ctrl+Tab lead to 4 and Ctrl+Shift+Tab to 2. Having a
  // neighbour on both sides keeps wrapping at the ends out of it.
  QTest::addColumn<int>("selected");
  QTest::newRow("a click on P.5") << "click" << 5;
  QTest::newRow("Right on the strip") << "Right" << 4;
  QTest::newRow("Ctrl+Tab inside the page") << "Ctrl+Tab" << 4;
  QTest::newRow("Ctrl+Shift+Tab inside the page") << "Ctrl+Shift+Tab" << 2;
}

// The offscreen platform has no accessibility bridge, so the events that carry these states to a
// screen reader cannot be watched here; the states they report are.
void AccessibilityTest::theTabLeftBehindIsNoLongerSelected() {
  QFETCH(QString, how);
  QFETCH(int, selected);
  StateFile file(84);
  Editor editor;
  editor.load(file.path);
  editor.clickTab(3);
  QAccessibleInterface* list = accessible(editor.tabs());

  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  if (how == QLatin1String("click")) {
    editor.clickTab(selected);
  } else if (how == QLatin1String("Right")) {
    editor.tabs()->setFocus();
    QTest::keyClick(editor.tabs(), Qt::Key_Right);
  } else {
    name->setFocus();
    // The Shift row sends Key_Tab with Shift held, not Key_Backtab, so the page has to recognise
    // that form.
    QTest::keyClick(name, Qt::Key_Tab,
                    how.contains(QLatin1String("Shift")) ? Qt::ControlModifier | Qt::ShiftModifier
                                                         : Qt::ControlModifier);
  }

  QCOMPARE(selectedTabs(list), QList<int>{selected});
  QVERIFY(!list->child(2)->state().selected);
  QCOMPARE(editor.state.Current, selected);
  // Changing character from inside the page must leave the focus in the box where it was.
  if (how.startsWith(QLatin1String("Ctrl"))) QCOMPARE(QApplication::focusWidget(), name);
}

void AccessibilityTest::tabEntersTheAilmentsPairOnTheSelectedOption_data() {
  QTest::addColumn<int>("ailments");
  QTest::addColumn<QString>("entered");
  // Any ailment in the byte checks the first option, and 0 checks the second.
  QTest::newRow("an ailment shows Don't change, and Tab lands on it") << 3 << "optAilments(0)";
  QTest::newRow("no ailment shows Set as OK, and Tab lands on it") << 0 << "optAilments(1)";
}

void AccessibilityTest::tabEntersTheAilmentsPairOnTheSelectedOption() {
  QFETCH(int, ailments);
  QFETCH(QString, entered);
  StateFile file(82);
  file.setByte(fileOffset(1, 44), static_cast<std::uint8_t>(ailments));
  Editor editor;
  editor.load(file.path);
  auto* option = editor.find<QRadioButton>(entered);
  QVERIFY(option->isChecked());

  QLineEdit* before = editor.box(QStringLiteral("txtMOVR"));
  before->setFocus();
  // The pair is a single stop between txtMOVR and cboItem(0): one Tab enters it on the checked
  // option and the next leaves it, and Shift+Tab does the same backwards.
  QTest::keyClick(before, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), option);
  QTest::keyClick(option, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cboItem(0)"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), option);
  QTest::keyClick(option, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), before);
  // Passing through the pair in both directions must not count as a choice, so an ailment of 3 is
  // still 3.
  QCOMPARE(editor.state.Party[1].Ailments, ailments);

  // An arrow key moves to the other option and selects it; Tab then enters the pair there.
  const QString other = entered.endsWith(QLatin1String("(0)")) ? QStringLiteral("optAilments(1)")
                                                               : QStringLiteral("optAilments(0)");
  QTest::keyClick(before, Qt::Key_Tab);
  // The first option moves to the second with Right, and the second to the first with Left.
  QTest::keyClick(option, ailments != 0 ? Qt::Key_Right : Qt::Key_Left);
  auto* moved = editor.find<QRadioButton>(other);
  QCOMPARE(QApplication::focusWidget(), moved);
  QVERIFY(moved->isChecked());
  // Both rows end at 0 for different reasons: choosing Set as OK clears the 3, while choosing
  // Don't change keeps the 0 already there.
  QCOMPARE(editor.state.Party[1].Ailments, 0);
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), moved);
}

// Supplies main with a QApplication. The include after it brings in the meta-object code, which
// has to be compiled here because the class is declared in a .cpp file.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
