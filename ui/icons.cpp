#include "icons.h"

#include <cmath>
#include <optional>
#include <utility>

#include <QGuiApplication>
#include <QIconEngine>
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

// A sheet of paper with a folded corner, carrying the editor's shield: a state the editor opens.
void drawStateDocument(QPainter& p) {
  QPainterPath sheet;
  sheet.moveTo(5, 1.5);
  sheet.lineTo(20, 1.5);
  sheet.lineTo(27, 8.5);
  sheet.lineTo(27, 30.5);
  sheet.lineTo(5, 30.5);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  p.setBrush(QColor(0xFA, 0xFA, 0xF6));
  p.drawPath(sheet);
  QPainterPath fold;
  fold.moveTo(20, 1.5);
  fold.lineTo(20, 8.5);
  fold.lineTo(27, 8.5);
  fold.closeSubpath();
  p.setBrush(QColor(0xD8, 0xD8, 0xD0));
  p.drawPath(fold);

  constexpr qreal ShieldScale = 0.62;
  p.save();
  p.translate(16 - PictureSize * ShieldScale / 2, 10.5);
  p.scale(ShieldScale, ShieldScale);
  drawEditor(p);
  p.restore();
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

// What the engines here share: pictures handed out in pixels, and painted at the device's ratio.
class PixelIconEngine : public QIconEngine {
 public:
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return pixmap(size, mode, state).size();
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio()
                                                     : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }
};

// Drawing every one of IconPixelSizes costs more than the rest of the window's start, and most
// platforms never ask for most of them: the pictures are drawn the first time any is needed, and
// from then on the icon answers exactly as one made of those pictures.
class DrawnIconEngine final : public PixelIconEngine {
 public:
  explicit DrawnIconEngine(void (*draw)(QPainter&)) : m_draw(draw) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Ratio 1: the QIcon around this engine has already turned logical sizes into pixels.
    return pictures().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (const int size : IconPixelSizes) sizes << QSize(size, size);
    return sizes;
  }
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("varnok-drawn"); }
  QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

 private:
  QIcon& pictures() {
    if (!m_pictures) m_pictures = iconOf(m_draw);
    return *m_pictures;
  }

  void (*m_draw)(QPainter&);
  std::optional<QIcon> m_pictures;
};

// Another icon's pictures, offering only those of a title bar's sizes. It draws nothing itself and
// asks the other icon for a picture only when one is wanted, so a drawn icon stays undrawn where
// the platform takes no window icons.
class TitleBarIconEngine final : public PixelIconEngine {
 public:
  explicit TitleBarIconEngine(QIcon icon) : m_icon(std::move(icon)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Ratio 1: the QIcon around this engine has already turned logical sizes into pixels.
    return m_icon.pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    constexpr int LargestTitleBarPixels = 48;
    QList<QSize> sizes = m_icon.availableSizes(mode, state);
    sizes.removeIf([](const QSize& size) {
      return size.width() > LargestTitleBarPixels || size.height() > LargestTitleBarPixels;
    });
    return sizes;
  }
  bool isNull() override { return m_icon.isNull(); }
  QString key() const override { return QStringLiteral("varnok-title-bar"); }
  QIconEngine* clone() const override { return new TitleBarIconEngine(*this); }

 private:
  QIcon m_icon;
};

}  // namespace

QImage editorImage(int pixelSize) { return render(drawEditor, pixelSize); }

QImage stateDocumentImage(int pixelSize) { return render(drawStateDocument, pixelSize); }

QPixmap editorPicture(qreal devicePixelRatio) {
  const int pixels = static_cast<int>(std::ceil(PictureSize * devicePixelRatio));
  QPixmap pixmap = QPixmap::fromImage(editorImage(pixels));
  pixmap.setDevicePixelRatio(qreal(pixels) / PictureSize);
  return pixmap;
}

QIcon editorIcon() { return QIcon(new DrawnIconEngine(drawEditor)); }

QIcon aboutIcon() { return QIcon(new DrawnIconEngine(drawAbout)); }

QIcon titleBarIcon(const QIcon& icon) {
  if (icon.isNull()) return icon;
  return QIcon(new TitleBarIconEngine(icon));
}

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
