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

}  // namespace

// Styles join the selected tab to the frame by filling below it; inside a tab bar of its own that
// fill is clipped by the bar's edge, here it is clipped to the tab's area.
QRect TabTiles::tabArea(const QRect& tab) { return tab.adjusted(-2, 0, 2, 2); }

void TabTiles::forgetLooks() {
  m_reach.clear();
  forgetPictures();
}

void TabTiles::forgetPictures() {
  m_pictures.clear();
  m_captioned.clear();
  m_drawnOnce.clear();
}

void TabTiles::drawShape(QPainter& painter, const QStyleOptionTab& tab) const {
  m_strip.style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, &m_strip);
}

// Where the style's shape for this look puts pixels, relative to the tab's rectangle.
QRect TabTiles::shapeReach(const QStyleOptionTab& tab) {
  const quint64 key = lookKey(tab);
  if (const auto found = m_reach.constFind(key); found != m_reach.cend()) return *found;
  // The shape is drawn alone into a picture of the tab's area, the tab where it lies in its area.
  const QRect area = tabArea(tab.rect);
  const QPoint inArea = tab.rect.topLeft() - area.topLeft();
  QImage alone(area.size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  QPainter painter(&alone);
  QStyleOptionTab placed = tab;
  placed.rect.moveTopLeft(inArea);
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
  const QRect reach =
      right < 0 ? QRect() : QRect(QPoint(left, top) - inArea, QPoint(right, bottom) - inArea);
  m_reach.insert(key, reach);
  return reach;
}

// The caption is centred by hand, because the style's label padding is meant for wide tabs and
// would clip "P.30" on tabs this narrow.
QRect TabTiles::captionRect(const QStyleOptionTab& tab) const {
  const bool selected = tab.state & QStyle::State_Selected;
  return tab.rect.adjusted(
      0,
      selected ? 0
               : m_strip.style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &tab, &m_strip),
      0, 0);
}

void TabTiles::drawCaption(QPainter& painter, const QStyleOptionTab& tab,
                           const QRegion& region) const {
  const QRect textRect = captionRect(tab);
  // Laying out a caption costs more than drawing the shape; a caption whose line lies outside the
  // region would be clipped away whole. The margin covers glyphs reaching past their line.
  const int lineHeight = m_strip.fontMetrics().height();
  const int lineTop = textRect.top() + (textRect.height() - lineHeight) / 2;
  const QRect captionLine(textRect.left(), lineTop - 2, textRect.width(), lineHeight + 4);
  if (region.intersects(captionLine))
    m_strip.style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic,
                                  tab.palette, m_strip.isEnabled(), tab.text, QPalette::WindowText);
}

QImage TabTiles::captioned(const QImage& picture, const QRect& tile,
                           const QStyleOptionTab& tab) const {
  // The caption's glyphs, with the margin they may reach past their box, must lie on the tile;
  // and the picture must size the font as the screen does.
  const QRect textRect = captionRect(tab);
  const QRect box = m_strip.fontMetrics().boundingRect(
      textRect, Qt::AlignCenter | Qt::TextShowMnemonic, tab.text);
  if (!tile.contains(box.adjusted(-2, -2, 2, 2))) return {};
  if (picture.logicalDpiX() != m_strip.logicalDpiX() ||
      picture.logicalDpiY() != m_strip.logicalDpiY())
    return {};
  QImage image = picture.copy();
  QPainter p(&image);
  p.translate(-tile.topLeft());
  p.setFont(m_strip.font());
  p.setLayoutDirection(m_strip.layoutDirection());
  drawCaption(p, tab, tile);
  p.end();
  return image;
}

void TabTiles::draw(QPainter& painter, const QStyleOptionTab& tab, const QStyleOptionTab* previous,
                    const QStyleOptionTabWidgetFrame& frame, const QRegion& region) {
  const auto drawDirectly = [&] {
    painter.save();
    painter.setClipRect(tabArea(tab.rect), Qt::IntersectClip);
    drawShape(painter, tab);
    painter.restore();
    drawCaption(painter, tab, region);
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
  const PictureKey key{lookKey(tab) | (onFrame ? OnFrameBit : 0),
                       overlapped ? lookKey(*previous) | PresentBit : 0};
  const CaptionedKey captionedKey{key, tab.text};
  if (const auto found = m_captioned.constFind(captionedKey); found != m_captioned.cend()) {
    if (found->isNull()) {
      painter.drawImage(tile.topLeft(), m_pictures.value(key));
      drawCaption(painter, tab, region);
    } else {
      painter.drawImage(tile.topLeft(), *found);
    }
    return;
  }
  auto picture = m_pictures.constFind(key);
  if (picture == m_pictures.cend()) {
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background.color());
    QPainter p(&image);
    p.translate(-tile.topLeft());
    if (onFrame) m_strip.style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &m_strip);
    if (overlapped) {
      p.save();
      p.setClipRect(tabArea(previous->rect));
      drawShape(p, *previous);
      p.restore();
    }
    p.setClipRect(tabArea(tab.rect));
    drawShape(p, tab);
    p.end();
    picture = m_pictures.insert(key, image);
  }
  if (m_drawnOnce.remove(captionedKey)) {
    const QImage finished = *m_captioned.insert(captionedKey, captioned(*picture, tile, tab));
    if (!finished.isNull()) return painter.drawImage(tile.topLeft(), finished);
  } else {
    m_drawnOnce.insert(captionedKey);
  }
  painter.drawImage(tile.topLeft(), *picture);
  drawCaption(painter, tab, region);
}

}  // namespace varnok
