#pragma once

#include <utility>

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>

class QPainter;
class QRegion;
class QStyleOptionTab;
class QStyleOptionTabWidgetFrame;
class QWidget;

namespace varnok {

// Draws a strip's tabs, shape and caption, keeping the finished pictures of what it has drawn.
// Most tabs look alike: a tab whose shape stays within its row and does not reach left is drawn
// once over what lies beneath it (the window's background, the frame under the row next to the
// page, the edge of the tab drawn before it), and that picture is copied from then on: the same
// pixels, without the style's work. A tab that comes back in the same look with the same caption
// is copied with its caption too, since laying out a caption costs more than drawing the shape;
// the window's first paint, which draws each tab once, keeps no captioned pictures.
class TabTiles {
 public:
  // strip: the widget whose style draws the tabs and whose window's background lies beneath them.
  explicit TabTiles(const QWidget& strip) : m_strip(strip) {}

  // Draws tab's shape, clipped to where a tab may paint, and its caption. previous is the tab
  // drawn just before this one when that is its left neighbour, whose edge may reach over; frame
  // is the strip's frame, which lies beneath the row next to the page; region is what the paint
  // repaints.
  void draw(QPainter& painter, const QStyleOptionTab& tab, const QStyleOptionTab* previous,
            const QStyleOptionTabWidgetFrame& frame, const QRegion& region);

  // Where a tab may paint: its rectangle, and the edges by which the style joins it to its
  // neighbours and to the frame.
  static QRect tabArea(const QRect& tab);

  // The style, the palette or the font changed: every look may draw differently.
  void forgetLooks();
  // The frame beneath the tabs has another size.
  void forgetPictures();

 private:
  // A tile's key: the tab's look and what lies beneath it (see draw); with the caption, the key of
  // the tile with its caption.
  using PictureKey = std::pair<quint64, quint64>;
  using CaptionedKey = std::pair<PictureKey, QString>;

  QRect shapeReach(const QStyleOptionTab& tab);
  void drawShape(QPainter& painter, const QStyleOptionTab& tab) const;
  QRect captionRect(const QStyleOptionTab& tab) const;
  void drawCaption(QPainter& painter, const QStyleOptionTab& tab, const QRegion& region) const;
  // The tile's picture with the caption drawn on it; a null image where the caption reaches past
  // the tile or the picture would not give the screen's pixels.
  QImage captioned(const QImage& picture, const QRect& tile, const QStyleOptionTab& tab) const;

  const QWidget& m_strip;
  QHash<quint64, QRect> m_reach;            // by look
  QHash<PictureKey, QImage> m_pictures;     // by look, and the overlapping look
  QHash<CaptionedKey, QImage> m_captioned;  // the same, with the caption
  QSet<CaptionedKey> m_drawnOnce;           // captioned tiles drawn once, without a picture
};

}  // namespace varnok
