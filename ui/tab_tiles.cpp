#include "tab_tiles.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QWidget>

namespace varnok {

namespace {

// A tab's look: everything of its option the style's shape depends on; the caption and the row
// are drawn apart or not used by styles. From the lowest bit up: the height (bits 0-11) and the
// width (12-23) of the tab's rectangle, its position in the row (24-27), and its QStyle::State
// from bit 32 (Qt's states end below bit 28, so bits 60 to 63 are free for a tile's key).
quint64 lookKey(const QStyleOptionTab& tab) {
  return (quint64(uint(tab.state)) << 32) | (quint64(tab.position & 0xF) << 24) |
         (quint64(tab.rect.width() & 0xFFF) << 12) | quint64(tab.rect.height() & 0xFFF);
}
constexpr quint64 OnFrameBit = quint64(1) << 60;
constexpr quint64 PresentBit = quint64(1) << 61;

// Styles join the selected tab to the frame by filling below it; inside a tab bar of its own that
// fill is clipped by the bar's edge, here it is clipped to the tab's area.
QRect shapeClip(const QStyleOptionTab& tab) { return tab.rect.adjusted(-2, 0, 2, 2); }

}  // namespace

void TabTiles::forgetLooks() {
  m_reach.clear();
  m_pictures.clear();
}

void TabTiles::drawShape(QPainter& painter, const QStyleOptionTab& tab) const {
  m_strip.style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, &m_strip);
}

// Where the style's shape for this look puts pixels, relative to the tab's rectangle.
QRect TabTiles::shapeReach(const QStyleOptionTab& tab) {
  const quint64 key = lookKey(tab);
  if (const auto found = m_reach.constFind(key); found != m_reach.cend()) return *found;
  QImage alone(shapeClip(tab).size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  QPainter painter(&alone);
  QStyleOptionTab placed = tab;
  placed.rect.moveTopLeft({2, 0});
  drawShape(painter, placed);
  painter.end();
  int left = alone.width(), top = alone.height(), right = -1, bottom = -1;
  for (int y = 0; y < alone.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
    for (int x = 0; x < alone.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const QRect reach = right < 0 ? QRect() : QRect(QPoint(left - 2, top), QPoint(right - 2, bottom));
  m_reach.insert(key, reach);
  return reach;
}

void TabTiles::draw(QPainter& painter, const QStyleOptionTab& tab, const QStyleOptionTab* previous,
                    const QStyleOptionTabWidgetFrame& frame) {
  const auto drawDirectly = [&] {
    painter.save();
    painter.setClipRect(shapeClip(tab), Qt::IntersectClip);
    drawShape(painter, tab);
    painter.restore();
  };
  // A picture holds what lies beneath the tab, which is known only over a plain background. On a
  // high-DPI screen the style draws at the device's resolution and the pictures, kept at one
  // pixel per point, would not give the same pixels: there every tab is drawn by the style.
  const QWidget* top = m_strip.window();
  const QBrush background = top->palette().brush(top->backgroundRole());
  if (background.style() != Qt::SolidPattern || painter.device()->devicePixelRatio() != 1)
    return drawDirectly();
  const QRect reach = shapeReach(tab).translated(tab.rect.topLeft());
  if (reach.isEmpty() || reach.left() < tab.rect.left() || reach.top() < tab.rect.top() ||
      reach.bottom() > tab.rect.bottom())
    return drawDirectly();

  const QRect tile = tab.rect.united(reach);
  const bool onFrame = tile.intersects(frame.rect);
  const bool overlapped =
      previous != nullptr &&
      shapeReach(*previous).translated(previous->rect.topLeft()).intersects(tile);
  // A picture's key: the tab's look, with bit 60 set when the frame lies beneath it; then the
  // look of the neighbour drawn beneath its left edge, with bit 61 set, or 0 when none is, so
  // that no neighbour differs from a neighbour whose look is 0.
  const std::pair<quint64, quint64> key{lookKey(tab) | (onFrame ? OnFrameBit : 0),
                                        overlapped ? lookKey(*previous) | PresentBit : 0};
  auto picture = m_pictures.constFind(key);
  if (picture == m_pictures.cend()) {
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background.color());
    QPainter p(&image);
    p.translate(-tile.topLeft());
    if (onFrame) m_strip.style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &m_strip);
    if (overlapped) {
      p.save();
      p.setClipRect(shapeClip(*previous));
      drawShape(p, *previous);
      p.restore();
    }
    p.setClipRect(shapeClip(tab));
    drawShape(p, tab);
    p.end();
    picture = m_pictures.insert(key, image);
  }
  painter.drawImage(tile.topLeft(), *picture);
}

}  // namespace varnok
