/*
 * Checks the editor window and the About window against fixed expectations: geometry, captions,
 * fonts, icons, menus, and the pixels left on the screen after switching tabs. Each test builds
 * its own Editor, so no window or loaded state carries over from one to the next. A test with a
 * _data twin runs once per row of the table its twin fills, and QFETCH reads the columns back by
 * name. Expected sizes are written in twips and converted by the twips helpers before they are
 * compared with Qt's pixel geometry. Some tests also save pictures to VARNOK_RENDER_DIR for a
 * person to look at.
 */
#include <memory>

#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

#include "editor_fixture.h"
#include "ui/frm_about.h"
#include "ui/icons.h"
#include "ui/twips.h"

using namespace varnok;
using namespace varnok::testing;

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsStandWhereTheDesignPutsThem_data();
  void controlsStandWhereTheDesignPutsThem();
  void windowHasItsCaptionSizeFontAndMenus();
  void windowIconOffersEverySizeDrawnForIt();
  void everyLabelIsAsBigAsItsCaption();
  void allThirtyTabsFitInTheirBand();
  void aboutWindowShowsItsCredits();
  void everyCreditsLineFitsOnOneLineOfItsBox();
  void menuPopupsUseTheWindowsFont();
  void rendersBothWindowsToPng();
  void tabSwitchLeavesWhatAFreshWindowShows_data();
  void tabSwitchLeavesWhatAFreshWindowShows();
};

// Each row: a control and its rectangle in twips, relative to its container (the client area for
// the tab strip and the page, the page for everything on it).
void LayoutTest::controlsStandWhereTheDesignPutsThem_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("twipsRect");
  // The control's name doubles as the row's tag, so a failure report names the control. Names must
  // stay unique, or two rows could not be told apart.
  const auto row = [](const char* name, int left, int top, int width, int height) {
    QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height);
  };
  // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel. The numbers in this
  // table are multiples of 15 and convert without rounding there; Line1(3), 15 twips high, comes
  // out one pixel thick.
  row("tbsOptions", 120, 120, 6015, 6135);
  row("picOptions", 360, 1200, 5535, 4815);
  row("txtName", 600, 0, 1095, 255);
  row("txtLevel", 5040, 0, 495, 255);
  row("txtExp", 4440, 720, 1095, 255);
  row("txtATTR", 1080, 1440, 375, 255);
  row("txtMOVR", 1080, 1920, 375, 255);
  row("cboClass", 2640, 0, 1695, 330);
  row("cboItem(2)", 720, 3120, 1815, 330);
  row("cboMagic(1)", 3720, 3960, 1695, 330);
  // 4320 + 1455 = 5775, which is more than the 5535 twips picOptions is wide. The overhang belongs
  // to the design, and windowHasItsCaptionSizeFontAndMenus checks that it is there.
  row("optAilments(1)", 4320, 1920, 1455, 255);
  row("Line1(3)", 0, 3720, 5520, 15);
}

void LayoutTest::controlsStandWhereTheDesignPutsThem() {
  QFETCH(QString, control);
  QFETCH(QRect, twipsRect);
  Editor editor;
  const QWidget* widget = editor.find<QWidget>(control);
  QCOMPARE(widget->geometry(),
           varnok::twipsRect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
}

void LayoutTest::windowHasItsCaptionSizeFontAndMenus() {
  Editor editor;
  QCOMPARE(editor.window.windowTitle(), QStringLiteral("Varnok Save State Editor v1.2"));
  QCOMPARE(editor.window.centralWidget()->size(), twipsSize(6270, 6420));
  QVERIFY(!(editor.window.windowFlags() & Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes are what keeps the user from resizing the window; the missing
  // maximize button alone would not.
  QCOMPARE(editor.window.minimumSize(), editor.window.maximumSize());
  QVERIFY(!editor.window.windowIcon().isNull());
  QCOMPARE(editor.window.font().pointSizeF(), 8.25);
  QCOMPARE(editor.window.font().family(), QStringLiteral("Arial"));
  // Message boxes and the file dialog keep the font the desktop gives the application.
  QCOMPARE(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));

  const auto* label = editor.find<QLabel>(QStringLiteral("Label1(11)"));
  QCOMPARE(label->text(), QStringLiteral("Item #1:"));
  QCOMPARE(label->pos(), twipsPoint(0, 2640));
  QCOMPARE(editor.find<QRadioButton>(QStringLiteral("optAilments(0)"))->text(),
           QStringLiteral("Don\u00B4t change"));
  // The option button reaches past the page's right edge, which cuts it off.
  QVERIFY(editor.find<QWidget>(QStringLiteral("optAilments(1)"))->geometry().right() >
          editor.find<QWidget>(QStringLiteral("picOptions"))->width());
  QCOMPARE(editor.box(QStringLiteral("txtExp"))->text(), QStringLiteral("Next version.."));
  QVERIFY(editor.box(QStringLiteral("txtExp"))->isReadOnly());
  QCOMPARE(editor.box(QStringLiteral("txtHPL"))->maxLength(), 3);
  QCOMPARE(editor.box(QStringLiteral("txtName"))->maxLength(), 8);
  // These counts guard the filling of the lists. An index into a list is also the number of its
  // entry, as the check of entry 66 below shows, so a missing entry would shift the ones after it.
  QCOMPARE(editor.list(QStringLiteral("cboClass"))->count(), 32);
  QCOMPARE(editor.list(QStringLiteral("cboItem(3)"))->count(), 256);
  // The space at the end is part of the entry's text, so trimming the list's strings would break
  // this check.
  QCOMPARE(editor.list(QStringLiteral("cboMagic(0)"))->itemText(66),
           QStringLiteral("66-Detox(2) "));
  QVERIFY(!editor.list(QStringLiteral("cboItem(0)"))->isEditable());
  QCOMPARE(editor.box(QStringLiteral("txtHPL"))->accessibleName(), QStringLiteral("HP, left"));
  // Control indexes start at 0 but the names read to the user start at 1, so cboItem(2) is
  // announced as Item 3.
  QCOMPARE(editor.list(QStringLiteral("cboItem(2)"))->accessibleName(), QStringLiteral("Item 3"));

  QStringList bar;
  for (const QAction* action : editor.window.menuBar()->actions()) bar << action->text();
  // Comparing whole lists checks the order and the number of the menus too. The extra parentheses
  // keep the preprocessor from splitting the braced list at its commas.
  QCOMPARE(bar, (QStringList{"&File", "&Max Out Money OFF", "&About"}));
  QCOMPARE(editor.action(QStringLiteral("mnuFileLoad"))->shortcut(),
           QKeySequence(Qt::CTRL | Qt::Key_O));
  QCOMPARE(editor.action(QStringLiteral("mnuFileSave"))->shortcut(),
           QKeySequence(Qt::CTRL | Qt::Key_S));
  QVERIFY(editor.action(QStringLiteral("mnuFileSep2"))->isSeparator());
  QCOMPARE(editor.action(QStringLiteral("mnuFileExit"))->text(), QStringLiteral("&Exit"));
  // Qt expects the filters of a file dialog in one string, with two semicolons between them.
  QCOMPARE(OpenDialog::qtFilter(editor.window.OSdlg().Filter),
           QStringLiteral("Save States (*.gs* *.state *.state? *.state.auto *.mc?);;"
                          "Genecyst States (*.gs*);;All Files (*)"));
}

void LayoutTest::windowIconOffersEverySizeDrawnForIt() {
  Editor editor;
  const QIcon icon = editor.window.windowIcon();
  // QImage's comparison treats two images of different formats as unequal, even when they look the
  // same, so pixmaps are brought to one format first. editorImage() is compared below without this
  // step and therefore has to deliver that format itself.
  const auto pixels = [](const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  // An ordinary icon filled with the same pictures serves as the reference. The loop both fills it
  // and checks the drawn sizes; the checks after the loop need it complete.
  QIcon pictures;
  for (const int size : IconPixelSizes) {
    pictures.addPixmap(QPixmap::fromImage(editorImage(size)));
    // The ratio of 1.0 asks for exactly size by size pixels, whatever the scaling of the screen
    // the test runs on.
    QCOMPARE(pixels(icon.pixmap(QSize(size, size), 1.0)), editorImage(size));
  }
  QCOMPARE(icon.availableSizes(), pictures.availableSizes());
  // Sizes between and beyond the drawn ones come out as from any icon made of these pictures.
  for (const QSize size : {QSize(20, 20), QSize(40, 30), QSize(100, 100), QSize(300, 300)}) {
    QCOMPARE(icon.actualSize(size), pictures.actualSize(size));
    QCOMPARE(pixels(icon.pixmap(size, 1.0)), pixels(pictures.pixmap(size, 1.0)));
  }
}

void LayoutTest::everyLabelIsAsBigAsItsCaption() {
  Editor editor;
  const QList<QLabel*> labels =
      editor.find<QWidget>(QStringLiteral("picOptions"))->findChildren<QLabel*>();
  // Without the count, the loop below would pass on an empty list. It has to be adjusted whenever
  // a label is added to the page or taken from it.
  QCOMPARE(labels.size(), 19);
  for (const QLabel* label : labels) QCOMPARE(label->size(), label->sizeHint());
}

void LayoutTest::allThirtyTabsFitInTheirBand() {
  Editor editor;
  TabStrip* tabs = editor.tabs();
  QCOMPARE(tabs->count(), 30);
  QCOMPARE(tabs->caption(1), QStringLiteral("P.1"));
  QCOMPARE(tabs->caption(30), QStringLiteral("P.30"));
  QCOMPARE(tabs->SelectedItem().Index, 1);
  // The strip starts at 120 twips, so a band of 1080 ends at 1200, exactly where picOptions
  // begins. A tab reaching below the band would run into the page.
  const QRect band(0, 0, tabs->width(), twips(1080));
  // Tabs are numbered from 1, as SelectedItem().Index is, so the loop runs to 30 inclusive.
  for (int index = 1; index <= 30; ++index) {
    QVERIFY2(band.contains(tabs->tabRect(index)), qPrintable(tabs->caption(index)));
    const int captionWidth = tabs->fontMetrics().horizontalAdvance(tabs->caption(index));
    QVERIFY(captionWidth < tabs->tabRect(index).width());
    // Starting behind the current tab compares each pair once, 30 * 29 / 2 = 435 pairs in all.
    for (int other = index + 1; other <= 30; ++other)
      QVERIFY(!tabs->tabRect(index).intersects(tabs->tabRect(other)));
  }
}

void LayoutTest::aboutWindowShowsItsCredits() {
  Editor editor;
  frmAbout about(&editor.window);
  about.show();
  QCOMPARE(about.windowTitle(), QStringLiteral("About Varnok Save State Editor"));
  QCOMPARE(about.size(), twipsSize(5865, 3510));
  QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
  // Icons that share the same data have the same cache key, so differing keys show that the About
  // window did not simply take over the editor's icon.
  QVERIFY(about.windowIcon().cacheKey() != editor.window.windowIcon().cacheKey());
  QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::black));

  const auto* title = about.findChild<QLabel*>(QStringLiteral("lblAbout(0)"));
  QCOMPARE(title->text(), QStringLiteral("Varnok"));
  QCOMPARE(title->font().pointSizeF(), 15.75);
  QVERIFY(title->font().bold());
  QCOMPARE(about.findChild<QLabel*>(QStringLiteral("imgAbout"))->geometry(),
           twipsRect(5040, 120, 480, 480));

  const auto* credits = about.findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"));
  // The box ends at 840 + 2895 = 3735 twips, below the window's height of 3510, so its lowest part
  // is cut off. The text has to fit the part that remains.
  QCOMPARE(credits->geometry(), twipsRect(120, 840, 5655, 2895));
  QVERIFY(credits->isReadOnly());
  QVERIFY(credits->font().bold());
  QCOMPARE(credits->font().pointSizeF(), 8.25);
  QCOMPARE(credits->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The credits box is the control that holds the focus whenever the window is active.
  QCOMPARE(about.focusWidget(), credits);
  const QString text = frmAbout::creditsText();
  QCOMPARE(text.count(QStringLiteral("\r\n")), 12);
  QVERIFY(text.endsWith(QStringLiteral("\r\n")));
  QVERIFY(text.contains(QStringLiteral("Varnok editor team")));
  QVERIFY(text.contains(QStringLiteral("example.org")));
}

void LayoutTest::everyCreditsLineFitsOnOneLineOfItsBox() {
  Editor editor;
  frmAbout about(&editor.window);
  // lineCount() counts lines that have been laid out and is 0 for a block that was not, so the
  // window is shown before the blocks are examined.
  about.show();
  const auto* credits = about.findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"));
  const QFontMetricsF metrics(credits->font());
  // Room for three more characters, so a font a little wider than this one still fits.
  const qreal room = credits->viewport()->width() - 2 * credits->document()->documentMargin() -
                     3 * metrics.horizontalAdvance(QLatin1Char('M'));
  int lines = 0;
  for (QTextBlock block = credits->document()->begin(); block.isValid(); block = block.next()) {
    // The text ends in a line break, so twelve lines give thirteen blocks, the last of them empty.
    // Only that one is left out; an empty line in the middle would still count.
    if (!block.next().isValid() && block.text().isEmpty()) break;  // after the last CR LF
    ++lines;
    QCOMPARE(block.layout()->lineCount(), 1);
    QVERIFY2(metrics.horizontalAdvance(block.text()) <= room, qPrintable(block.text()));
  }
  QCOMPARE(lines, 12);
  // All twelve lines lie inside the part of the box the window shows.
  const QRectF last = credits->document()->documentLayout()->blockBoundingRect(
      credits->document()->findBlockByNumber(11));
  QVERIFY(credits->y() + last.bottom() <= about.height());
}

void LayoutTest::menuPopupsUseTheWindowsFont() {
  Editor editor;
  auto* file = editor.find<QMenu>(QStringLiteral("mnuFile"));
  // popup() returns at once, whereas exec() would hold the test in the menu's own loop until
  // someone closed it.
  file->popup(editor.window.mapToGlobal(QPoint(0, 0)));
  QVERIFY(QTest::qWaitForWindowExposed(file));
  QVERIFY(file->grab().save(QStringLiteral(VARNOK_RENDER_DIR) + QStringLiteral("/mnuFile.png")));
  file->hide();
  // Qt hands ownership of this menu to the caller, so the unique_ptr has to delete it.
  const std::unique_ptr<QMenu> rightClick(
      editor.box(QStringLiteral("txtName"))->createStandardContextMenu());
  rightClick->ensurePolished();  // as showing it does
  for (const QMenu* menu : {file, rightClick.get()}) {
    QCOMPARE(menu->font().family(), QStringLiteral("Arial"));
    QCOMPARE(menu->font().pointSizeF(), 8.25);
    QCOMPARE(menu->font().bold(), false);
    // QFont holds the family that was asked for, QFontInfo the one the system actually found. On a
    // machine without Arial the menus and the window must still end up with the same substitute.
    QCOMPARE(QFontInfo(menu->font()).family(), QFontInfo(editor.window.font()).family());
  }
}

void LayoutTest::rendersBothWindowsToPng() {
  StateFile file(60);
  // The five letters are filled up with zeros to eight bytes, the same length txtName allows.
  file.setName(2, {'M', 'a', 'e', 'v', 'e', 0, 0, 0});
  Editor editor;
  editor.load(file.path);
  editor.clickTab(2);
  // VARNOK_RENDER_DIR must expand to a string literal, and the folder must already exist: save()
  // creates none and would return false, which fails the test.
  const QString folder = QStringLiteral(VARNOK_RENDER_DIR);
  QVERIFY(editor.window.grab().save(folder + QStringLiteral("/frmEditor.png")));
  frmAbout about(&editor.window);
  about.show();
  QVERIFY(about.grab().save(folder + QStringLiteral("/frmAbout.png")));
  qInfo("rendered %s/frmEditor.png and frmAbout.png", qPrintable(folder));
}

namespace {

// What the window shows on its screen: the pixels that repaints left, not a fresh rendering.
QImage onScreen(QWidget& window) {
  // Repaints that were asked for may still be waiting in the event queue; without running them the
  // grab could catch the window before its last change was drawn.
  QApplication::processEvents();
  return window.screen()->grabWindow(window.winId()).toImage();
}

}  // namespace

// Each row: what the user does on the tab strip, a tab number clicked or a key pressed on it.
void LayoutTest::tabSwitchLeavesWhatAFreshWindowShows_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::newRow("a click on the neighbouring tab") << QStringList{"2"};
  QTest::newRow("clicks into the second and then the third row") << QStringList{"5", "15", "27"};
  QTest::newRow("a click from the third row back to the first") << QStringList{"27", "3"};
  QTest::newRow("back and forth between two rows, each tab coming back in looks it had")
      << QStringList{"12", "2", "12", "2", "13", "3"};
  QTest::newRow("arrow keys across the end of a row and back")
      << QStringList{"10", "Right", "Left", "Right"};
  QTest::newRow("End, then Ctrl+Tab around to the first tab")
      << QStringList{"1", "End", "Ctrl+Tab"};
}

void LayoutTest::tabSwitchLeavesWhatAFreshWindowShows() {
  QFETCH(QStringList, steps);
  StateFile file(70);
  file.setName(11, {'Z', 'o', 'e', 0, 0, 0, 0, 0});
  Editor editor;
  editor.load(file.path);
  for (const QString& step : steps) {
    // The order of these cases matters. Ctrl+Tab comes first because the last case takes just the
    // key and would lose the modifier; digits come next because QKeySequence would read "2" as the
    // key 2. So "27" becomes a click on tab 27 and "End" a press of Qt::Key_End.
    if (step == QLatin1String("Ctrl+Tab"))
      QTest::keyClick(&editor.window, Qt::Key_Tab, Qt::ControlModifier);
    else if (step.front().isDigit())
      editor.clickTab(step.toInt());
    else
      QTest::keyClick(editor.tabs(), QKeySequence(step)[0].key());
    // Lets the window paint after each step. Without it several switches could merge into one
    // repaint, and leftovers of the tabs in between would never show.
    QApplication::processEvents();
  }
  // Asked of the strip instead of worked out from the steps, because key presses move relative to
  // the tab that was selected before.
  const int shown = editor.tabs()->SelectedItem().Index;
  const QImage afterSwitches = onScreen(editor.window);

  // The same state and tab, painted once in a window that never switched.
  EditorState state;
  // Declared after its state, so the window is destroyed first and the state outlives it.
  frmEditor fresh(state);
  fresh.OSdlg().setChooser(
      [&](QWidget*, const QString&, const QString&) { return fromPath(file.path); });
  fresh.findChild<QAction*>(QStringLiteral("mnuFileLoad"))->trigger();
  // The tab is selected before show(), so the first painting already has it and the picture holds
  // no trace of another tab.
  fresh.findChild<TabStrip*>(QStringLiteral("tbsOptions"))->selectByUser(shown);
  fresh.show();
  QApplication::setActiveWindow(&fresh);
  // Both pictures must be of an active window, because the focus and selection look different in
  // an inactive one.
  QVERIFY(QTest::qWaitForWindowActive(&fresh));
  const QImage freshlyPainted = onScreen(fresh);

  // An exact comparison: one differing pixel fails the test. Both pictures are saved first,
  // because QFAIL leaves the function.
  if (afterSwitches != freshlyPainted) {
    const QString folder = QStringLiteral(VARNOK_RENDER_DIR);
    afterSwitches.save(folder + QStringLiteral("/after_switches.png"));
    freshlyPainted.save(folder + QStringLiteral("/freshly_painted.png"));
    QFAIL(qPrintable(QStringLiteral("the window differs from a fresh one on tab %1; see %2")
                         .arg(shown)
                         .arg(folder)));
  }
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
