// The window icon and imgAbout on a screen of pixel ratio 2: both must be drawn for that ratio,
// not a 32-pixel picture blown up, while imgAbout keeps its 32 x 32 logical size.

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "savestate/editor_state.h"
#include "ui/frm_about.h"
#include "ui/frm_editor.h"
#include "ui/icons.h"

using namespace varnok;

class HighDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void picturesAreDrawnForTheScreensRatio_data();
  void picturesAreDrawnForTheScreensRatio();
};

void HighDpiTest::picturesAreDrawnForTheScreensRatio_data() {
  // The text is a key that the test turns into a choice: "icon" takes the window icon, anything
  // else imgAbout's pixmap.
  QTest::addColumn<QString>("picture");
  QTest::newRow("the editor window's icon") << QStringLiteral("icon");
  QTest::newRow("the About window's imgAbout") << QStringLiteral("imgAbout");
}

void HighDpiTest::picturesAreDrawnForTheScreensRatio() {
  QFETCH(QString, picture);
  // Guards the rest of the test, which would prove nothing at ratio 1.
  QCOMPARE(qApp->devicePixelRatio(), 2.0);
  EditorState state;
  frmEditor editor(state);
  editor.show();
  QVERIFY(QTest::qWaitForWindowExposed(&editor));
  frmAbout about(&editor);
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  auto* imgAbout = about.findChild<QLabel*>(QStringLiteral("imgAbout"));
  imgAbout->repaint();

  // QIcon::pixmap takes a logical size and a ratio, so 32 at 2.0 asks for 64 x 64 pixels.
  const QPixmap shown = picture == QLatin1String("icon")
                            ? editor.windowIcon().pixmap(QSize(PictureSize, PictureSize), 2.0)
                            : imgAbout->pixmap();
  QCOMPARE(shown.devicePixelRatio(), 2.0);
  QCOMPARE(shown.size(), QSize(2 * PictureSize, 2 * PictureSize));
  // Drawn afresh at the doubled size, so a small picture scaled up would differ in its pixels.
  // Both sides share one format and ratio before they are compared.
  QImage drawnForTwo = editorImage(2 * PictureSize);
  drawnForTwo.setDevicePixelRatio(2.0);
  QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawnForTwo);
  QCOMPARE(imgAbout->size(), QSize(PictureSize, PictureSize));
}

int main(int argc, char* argv[]) {
  // Qt reads this variable while QApplication is constructed, so it must be set first. That is why
  // main is written out here instead of using QTEST_MAIN.
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  HighDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_dpi_test.moc"
