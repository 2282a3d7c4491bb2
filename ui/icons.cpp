#include "icons.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace varnok {

namespace {

// A painter on a clear square of pixelSize pixels whose coordinates run over the 32-unit design.
class DesignPainter {
 public:
  explicit DesignPainter(int pixelSize)
      : m_image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied) {
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = qreal(pixelSize) / PictureSize;
    m_painter.scale(scale, scale);
  }

  QPainter& painter() { return m_painter; }

  QImage finish() {
    m_painter.end();
    return m_image;
  }

 private:
  QImage m_image;
  QPainter m_painter;
};

// A blue shield carrying a golden V: the party, kept safe.
void drawEditor(QPainter& p) {
  QPainterPath shield;
  shield.moveTo(16, 1.5);
  shield.lineTo(29, 6);
  shield.cubicTo(29, 18, 24, 26, 16, 30.5);
  shield.cubicTo(8, 26, 3, 18, 3, 6);
  shield.closeSubpath();
  QLinearGradient blue(0, 0, 0, PictureSize);
  blue.setColorAt(0, QColor(0x3A, 0x6E, 0xD8));
  blue.setColorAt(1, QColor(0x12, 0x2A, 0x6B));
  p.setPen(QPen(QColor(0x0A, 0x16, 0x38), 1.5));
  p.setBrush(blue);
  p.drawPath(shield);

  QPainterPath v;
  v.moveTo(9, 8);
  v.lineTo(13, 8);
  v.lineTo(16, 19);
  v.lineTo(19, 8);
  v.lineTo(23, 8);
  v.lineTo(17.6, 25);
  v.lineTo(14.4, 25);
  v.closeSubpath();
  p.setPen(QPen(QColor(0x6B, 0x4A, 0x05), 1));
  p.setBrush(QColor(0xF2, 0xC2, 0x3A));
  p.drawPath(v);
}

// A white i on a black disc: the credits.
void drawAbout(QPainter& p) {
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  p.setBrush(Qt::black);
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(14, 6.5, 4.5, 4.5));
  p.drawRoundedRect(QRectF(13.8, 13, 5, 13), 1.5, 1.5);
}

QImage render(void (*draw)(QPainter&), int pixelSize) {
  DesignPainter design(pixelSize);
  draw(design.painter());
  return design.finish();
}

// Every offered size, so Qt and the window manager pick a picture drawn for the size they show
// (64 pixels for the 32 x 32 icon at ratio 2) instead of scaling one.
QIcon iconOf(void (*draw)(QPainter&)) {
  QIcon icon;
  for (const int size : IconPixelSizes) icon.addPixmap(QPixmap::fromImage(render(draw, size)));
  return icon;
}

}  // namespace

QImage editorImage(int pixelSize) { return render(drawEditor, pixelSize); }

QPixmap editorPicture(qreal devicePixelRatio) {
  const int pixels = static_cast<int>(std::ceil(PictureSize * devicePixelRatio));
  QPixmap pixmap = QPixmap::fromImage(editorImage(pixels));
  pixmap.setDevicePixelRatio(qreal(pixels) / PictureSize);
  return pixmap;
}

QIcon editorIcon() { return iconOf(drawEditor); }

QIcon aboutIcon() { return iconOf(drawAbout); }

EditorPictureLabel::EditorPictureLabel(QWidget* parent) : QLabel(parent) {
  setPixmap(editorPicture(devicePixelRatioF()));
}

void EditorPictureLabel::paintEvent(QPaintEvent* event) {
  // The ratio is only sure once the window is on its screen, and it changes when the window
  // moves to another: redraw rather than let Qt scale a picture made for another ratio.
  if (!qFuzzyCompare(pixmap().devicePixelRatio(), devicePixelRatioF()))
    setPixmap(editorPicture(devicePixelRatioF()));
  QLabel::paintEvent(event);
}

}  // namespace varnok
