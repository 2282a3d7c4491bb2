// The editor window on screens of 100 %, 125 %, 150 % and 200 %, side by side
// on Qt's offscreen platform (the 125 % and 150 % screens at the 120 and 144
// dpi of Windows' own settings): where the window is placed on each, and
// whether the page's separator lines show in what it paints.

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <cmath>

#include "savestate/editor_state.h"
#include "ui/frm_editor.h"

using namespace varnok;

namespace {

// Each screen: its name, its size in device pixels and its dots per inch; Qt
// scales a screen by its dpi over 96. The last one is 1280 x 720 at 200 %,
// smaller than the window.
struct ScreenDesign {
  const char* name;
  int width;
  int height;
  int dpi;
};
constexpr ScreenDesign Screens[] = {
    {"at100", 1920, 1080, 96},
    {"at125", 2400, 1350, 120},
    {"at150", 2880, 1620, 144},
    {"small200", 1280, 720, 192},
};

QString screensFile() { return QStringLiteral(VARNOK_RENDER_DIR "/scaled_screens.json"); }

// The offscreen platform reads its screens from a file named in its platform
// argument.
void describeScreens() {
  QByteArray json = R"({"windowFrameMargins": true, "screens": [)";
  int left = 0;
  for (const ScreenDesign& screen : Screens) {
    if (left > 0) json += ',';
    json += QStringLiteral(R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, )"
                           R"("logicalDpi": %5, "logicalBaseDpi": 96, "dpr": 1})")
                .arg(QLatin1String(screen.name))
                .arg(left)
                .arg(screen.width)
                .arg(screen.height)
                .arg(screen.dpi)
                .toUtf8();
    left += screen.width;
  }
  json += "]}";
  QFile file(screensFile());
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
    qFatal("cannot write %s", qPrintable(screensFile()));
}

QScreen* screenNamed(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == name) return screen;
  qFatal("no screen named %s", qPrintable(name));
}

// A window is on the screen that holds its position; the editor places itself from there.
void showOn(QWidget& window, QScreen& screen) {
  window.setScreen(&screen);
  window.move(screen.geometry().topLeft());
  window.show();
}

// Whether one row of device pixels of the picture, between left and right, is
// nearly all of the given colour: a line, where a few pixels of a neighbour's
// edge may lie at its ends.
bool rowIsLine(const QImage& picture, int row, int left, int right, QRgb colour) {
  if (row < 0 || row >= picture.height()) return false;
  int matching = 0;
  for (int x = left; x < right; ++x) matching += picture.pixel(x, row) == colour ? 1 : 0;
  return matching * 10 >= (right - left) * 9;
}

}  // namespace

class ScaledScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase_data();
  void windowIsPlacedWithinTheAvailableArea();
  void everySeparatorLineShowsInThePicture();
};

void ScaledScreensTest::initTestCase_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<double>("scale");
  QTest::newRow("a screen at 100 %") << QStringLiteral("at100") << 1.0;
  QTest::newRow("a screen at 125 %, 120 dpi") << QStringLiteral("at125") << 1.25;
  QTest::newRow("a screen at 150 %, 144 dpi") << QStringLiteral("at150") << 1.5;
  QTest::newRow("a 1280 x 720 screen at 200 %, smaller than the window")
      << QStringLiteral("small200") << 2.0;
}

void ScaledScreensTest::windowIsPlacedWithinTheAvailableArea() {
  QFETCH_GLOBAL(QString, screen);
  QFETCH_GLOBAL(double, scale);
  QScreen* target = screenNamed(screen);
  QCOMPARE(target->devicePixelRatio(), scale);
  EditorState state;
  frmEditor editor(state);
  showOn(editor, *target);
  QVERIFY(QTest::qWaitForWindowExposed(&editor));
  QCOMPARE(editor.screen(), target);

  const QRect area = target->availableGeometry();
  const QRect frame = editor.frameGeometry();
  QVERIFY(frame.size() != editor.size());  // the platform has put a frame around the window
  // Title bar and menus are within reach: the frame starts inside the area.
  QVERIFY2(area.contains(frame.topLeft()), qPrintable(QStringLiteral("frame at %1,%2 in %3,%4")
                                                          .arg(frame.left())
                                                          .arg(frame.top())
                                                          .arg(area.left())
                                                          .arg(area.top())));
  if (frame.height() > area.height()) {
    QCOMPARE(frame.top(), area.top());
  } else {
    QVERIFY(std::abs(frame.center().y() - area.center().y()) <= 1);
    QVERIFY(area.contains(frame));
  }
  QVERIFY(std::abs(frame.center().x() - area.center().x()) <= 1);
}

void ScaledScreensTest::everySeparatorLineShowsInThePicture() {
  QFETCH_GLOBAL(QString, screen);
  QFETCH_GLOBAL(double, scale);
  EditorState state;
  frmEditor editor(state);
  showOn(editor, *screenNamed(screen));
  QVERIFY(QTest::qWaitForWindowExposed(&editor));
  const QImage picture = editor.grab().toImage();
  QCOMPARE(picture.devicePixelRatio(), scale);
  picture.save(QStringLiteral(VARNOK_RENDER_DIR "/frmEditor_%1.png").arg(screen));

  int found = 0;
  for (int i = 0; i < 4; ++i) {
    const auto* line = editor.findChild<QWidget*>(QStringLiteral("Line1(%1)").arg(i));
    QVERIFY(line != nullptr);
    const QRect logical(line->mapTo(&editor, QPoint(0, 0)), line->size());
    const QRgb colour = line->palette().color(line->foregroundRole()).rgb();
    // The line's ends may be shared with the pixels of its neighbours, its
    // edges with the rows above and below.
    const int left = static_cast<int>(std::ceil(logical.left() * scale)) + 1;
    const int right = static_cast<int>(std::floor((logical.right() + 1) * scale)) - 1;
    const int top = static_cast<int>(std::floor(logical.top() * scale));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * scale));
    bool shown = false;
    for (int row = top; row < bottom && !shown; ++row)
      shown = rowIsLine(picture, row, left, right, colour);
    if (shown)
      ++found;
    else
      qWarning("Line1(%d) does not show between device rows %d and %d", i, top, bottom);
  }
  QCOMPARE(found, 4);
}

int main(int argc, char* argv[]) {
  describeScreens();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screensFile().toUtf8());
  QApplication application(argc, argv);
  ScaledScreensTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "scaled_screens_test.moc"
