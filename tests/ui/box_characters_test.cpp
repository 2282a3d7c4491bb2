#include <QAccessible>
#include <QClipboard>
#include <QSignalSpy>
#include <QToolTip>

#include "editor_fixture.h"
#include "savestate/format_characters.h"
#include "savestate/name_codec.h"
#include "savestate/party_block.h"

using namespace varnok;
using namespace varnok::testing;

class BoxCharactersTest : public QObject {
  Q_OBJECT

 private slots:
  void aBoxShowsOnlyWhatItsMemberCanStore_data();
  void aBoxShowsOnlyWhatItsMemberCanStore();
  void aRefusedKeyLeavesTheBoxExactlyAsItWas();
  void aPasteOfOnlyRefusedCharactersLeavesTheBoxAsItWas();
  void aPartlyRefusedPasteSaysWhichCharactersAndWhy();
  void formatCharactersAreUnicodesFormatCategory();
};

void BoxCharactersTest::aBoxShowsOnlyWhatItsMemberCanStore_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("typed");   // key by key, into the emptied box
  QTest::addColumn<QString>("pasted");  // then pasted at the cursor
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QByteArray>("stored");  // the member's bytes in the record

  QTest::newRow("typing an Omega into the name does nothing")
      << "txtName" << QStringLiteral("\u03A9mega") << ""
      << "mega" << QByteArray("mega\0\0\0\0", 8);
  QTest::newRow("a pasted name keeps the characters the code page holds")
      << "txtName"
      << "" << QStringLiteral("\u03A9mega") << "mega" << QByteArray("mega\0\0\0\0", 8);
  QTest::newRow("a pasted line feed is left out of the name")
      << "txtName"
      << ""
      << "Ann\nBo"
      << "AnnBo" << QByteArray("AnnBo\0\0\0", 8);
  QTest::newRow("a soft hyphen, which the name would store as a byte it never shows, is left out")
      << "txtName" << QStringLiteral("Ann\u00AD") << QStringLiteral("\u00ADBo") << "AnnBo"
      << QByteArray("AnnBo\0\0\0", 8);
  QTest::newRow("a zero-width space and a word joiner are left out of the name")
      << "txtName" << QStringLiteral("A\u200Bn") << QStringLiteral("n\u2060\uFEFF") << "Ann"
      << QByteArray("Ann\0\0\0\0\0", 8);
  QTest::newRow("an invisible right-to-left mark is left out of the name")
      << "txtName" << QStringLiteral("Ann\u200F") << QStringLiteral("\u200FBo") << "AnnBo"
      << QByteArray("AnnBo\0\0\0", 8);
  // Byte C9 is a capital letter in the single-byte code pages (É at 1252, Й at 1251) and in
  // Latin-1, so it stands for a letter of whatever page the names go through.
  const std::array<std::uint8_t, NameLength> emile{0xC9, 'm', 'i', 'l', 'e', 0, 0, 0};
  const QString letters = QString::fromStdU16String(decodeName(emile)).left(5);
  QTest::newRow("letters of the code page stay in the name")
      << "txtName" << letters << "" << letters << QByteArray("\xC9mile\0\0\0", 8);
  QTest::newRow("full-width digits are refused by a numeric box")
      << "txtLevel" << QStringLiteral("\uFF11\uFF12") << ""
      << "" << QByteArray("\x0B", 1);
  QTest::newRow("Arabic-Indic digits pasted into a numeric box are left out")
      << "txtHPL"
      << "" << QStringLiteral("\u0661\u06F27") << "7" << QByteArray("\x07", 1);
  QTest::newRow("invisible and no-break spaces are left out of a numeric box")
      << "txtMPR" << QStringLiteral("1\u00A0") << QStringLiteral("\u200F2\uFEFF") << "12"
      << QByteArray("\x0C", 1);
  QTest::newRow("hexadecimal text keeps working in a numeric box")
      << "txtATTL"
      << "&HF"
      << ""
      << "&HF" << QByteArray("\x0F", 1);
  QTest::newRow("an exponent keeps working in a numeric box") << "txtDEFR"
                                                              << "1e2"
                                                              << ""
                                                              << "1e2" << QByteArray("\x64", 1);
  QTest::newRow("a hexadecimal letter after digits keeps working in a numeric box")
      << "txtAGIL"
      << "12a"
      << ""
      << "12a" << QByteArray("\x0C", 1);
  QTest::newRow("letters no number holds are refused by a numeric box")
      << "txtMOVR"
      << "1x2"
      << ""
      << "12" << QByteArray("\x0C", 1);
}

namespace {

struct Member {
  std::size_t offset;
  std::size_t width;
};

Member memberOf(const QString& box) {
  if (box == QLatin1String("txtName")) return {0, NameLength};
  const std::pair<const char*, std::size_t> numeric[] = {
      {"txtLevel", 11}, {"txtHPL", 13},  {"txtMPR", 17}, {"txtATTL", 18},
      {"txtDEFR", 21},  {"txtAGIL", 22}, {"txtMOVR", 25}};
  for (const auto& [name, offset] : numeric)
    if (box == QLatin1String(name)) return {offset, 1};
  qFatal("no member for %s", qPrintable(box));
}

// Types each character as its own key press carrying that text, as a keyboard layout that has
// the character would.
void typeEach(QLineEdit* box, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

}  // namespace

void BoxCharactersTest::aBoxShowsOnlyWhatItsMemberCanStore() {
  QFETCH(QString, box);
  QFETCH(QString, typed);
  QFETCH(QString, pasted);
  QFETCH(QString, shown);
  QFETCH(QByteArray, stored);

  StateFile file(70);
  file.setByte(fileOffset(1, 11), 11);  // txtLevel, which the full-width digits leave alone
  Editor editor;
  editor.load(file.path);
  QLineEdit* edit = editor.box(box);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  typeEach(edit, typed);
  if (!pasted.isEmpty()) {
    QGuiApplication::clipboard()->setText(pasted);
    edit->paste();
  }
  QCOMPARE(edit->text(), shown);
  const RecordBytes record = encodeRecord(editor.state.Party[1]);
  const Member member = memberOf(box);
  QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.data() + member.offset),
                      static_cast<qsizetype>(member.width)),
           stored);
}

void BoxCharactersTest::aRefusedKeyLeavesTheBoxExactlyAsItWas() {
  StateFile file(71);
  Editor editor;
  editor.load(file.path);
  for (const char* name : {"txtName", "txtLevel"}) {
    QLineEdit* edit = editor.box(QLatin1String(name));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    edit->setSelection(0, 1);
    QSignalSpy changes(edit, &QLineEdit::textChanged);
    typeEach(edit, QStringLiteral("\u03A9"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(edit->selectedText(), QStringLiteral("1"));
    // The last edit can still be undone: the refused key started no new undo history.
    QVERIFY(edit->isUndoAvailable());
    QCOMPARE(edit->accessibleDescription(),
             QString::fromLatin1(name) == QLatin1String("txtName")
                 ? QStringLiteral("\u03A9 is not in the code page that names are stored in.")
                 : QStringLiteral("\u03A9 is not part of a number."));
    // Keys that are commands still work.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("1"));
  }
}

// No single-byte code page holds a CJK character, so these stand for characters outside the page
// at whatever page the names go through.
const QString Han = QStringLiteral("\u6F22\u5B57");

void BoxCharactersTest::aPasteOfOnlyRefusedCharactersLeavesTheBoxAsItWas() {
  StateFile file(72);
  Editor editor;
  editor.load(file.path);
  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Ann"));
  const CharacterRecord before = editor.state.Party[1];
  for (const bool selected : {true, false}) {
    name->setSelection(1, 2);
    if (!selected) name->setCursorPosition(1);
    QSignalSpy changes(name, &QLineEdit::textChanged);
    QGuiApplication::clipboard()->setText(Han + QStringLiteral("\u00AD"));
    name->paste();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(name->text(), QStringLiteral("Ann"));
    QCOMPARE(name->selectedText(), selected ? QStringLiteral("nn") : QString());
    QCOMPARE(editor.state.Party[1].Name, before.Name);
    QCOMPARE(name->accessibleDescription(),
             QStringLiteral("\u6F22 and \u5B57 are not in the code page that names are stored in; "
                            "U+00AD is invisible, and a name holds only characters that show."));
  }
  // Pasting over the whole name once emptied it, and Save wrote eight NUL bytes.
  name->selectAll();
  name->paste();
  QCOMPARE(name->text(), QStringLiteral("Ann"));
  editor.save();
  QCOMPARE(file.now()[fileOffset(1, 0)], 'A');
  QCOMPARE(editor.said.failures, QStringList());
}

void BoxCharactersTest::aPartlyRefusedPasteSaysWhichCharactersAndWhy() {
  StateFile file(73);
  Editor editor;
  editor.load(file.path);
  QLineEdit* name = editor.box(QStringLiteral("txtName"));
  name->setFocus();
  name->selectAll();
  QTest::keyClick(name, Qt::Key_Delete);
  const QString own = name->accessibleDescription();
  QGuiApplication::clipboard()->setText(QStringLiteral("Bo") + Han + QStringLiteral("b\u6F22"));
  name->paste();
  QCOMPARE(name->text(), QStringLiteral("Bob"));
  const QString words =
      QStringLiteral("\u6F22 and \u5B57 are not in the code page that names are stored in.");
  QCOMPARE(name->accessibleDescription(), words);
  QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description), words);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), words);
  // The next edit ends the refusal's words, and the box's own description is back.
  QTest::keyClicks(name, QStringLiteral("s"));
  QCOMPARE(name->text(), QStringLiteral("Bobs"));
  QCOMPARE(name->accessibleDescription(), own);
  // The box's own tooltip may come up where the pointer rests over it; the refusal's may not.
  QTRY_VERIFY(!QToolTip::isVisible() || QToolTip::text() != words);
}

// The table of format characters matches Qt's Unicode data over the whole plane a box can hold.
void BoxCharactersTest::formatCharactersAreUnicodesFormatCategory() {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const bool format = QChar(c).category() == QChar::Other_Format;
    if (isFormatCharacter(static_cast<char16_t>(c)) != format)
      QFAIL(qPrintable(QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0'))));
  }
}

QTEST_MAIN(BoxCharactersTest)
#include "box_characters_test.moc"
