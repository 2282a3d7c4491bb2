#include "icons.h"

#include <QPainter>
#include <QPainterPath>

namespace varnok {

namespace {

constexpr int PictureSize = 32;

QPixmap blank() {
  QPixmap pixmap(PictureSize, PictureSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

// A blue shield carrying a golden V with a small save-disk notch: the party, kept safe.
QPixmap editorPicture() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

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
  return pixmap;
}

QIcon editorIcon() { return QIcon(editorPicture()); }

// A white scroll on black with an i: the credits.
QIcon aboutIcon() {
  QPixmap pixmap = blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  p.setBrush(Qt::black);
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(14, 6.5, 4.5, 4.5));
  p.drawRoundedRect(QRectF(13.8, 13, 5, 13), 1.5, 1.5);
  return QIcon(pixmap);
}

}  // namespace varnok
