#pragma once

#include <utility>

#include <QHash>
#include <QImage>
#include <QRect>

class QPainter;
class QStyleOptionTab;
class QStyleOptionTabWidgetFrame;
class QWidget;

namespace varnok {

// Draws the shapes of a strip's tabs, keeping the finished picture of each look it has drawn.
// Most tabs look alike: a tab whose shape stays within its row and does not reach left is drawn
// once over what lies beneath it (the window's background, the frame under the row next to the
// page, the edge of the tab drawn before it), and that picture is copied from then on: the same
// pixels, without the style's work.
class TabTiles {
 public:
  // strip: the widget whose style draws the tabs and whose window's background lies beneath them.
  explicit TabTiles(const QWidget& strip) : m_strip(strip) {}

  // Draws tab's shape, clipped to where a tab may paint. previous is the tab drawn just before
  // this one when that is its left neighbour, whose edge may reach over; frame is the strip's
  // frame, which lies beneath the row next to the page.
  void draw(QPainter& painter, const QStyleOptionTab& tab, const QStyleOptionTab* previous,
            const QStyleOptionTabWidgetFrame& frame);

  // The style or the palette changed: every look may draw differently.
  void forgetLooks();
  // The frame beneath the tabs has another size.
  void forgetPictures() { m_pictures.clear(); }

 private:
  QRect shapeReach(const QStyleOptionTab& tab);
  void drawShape(QPainter& painter, const QStyleOptionTab& tab) const;

  const QWidget& m_strip;
  QHash<quint64, QRect> m_reach;                          // by look
  QHash<std::pair<quint64, quint64>, QImage> m_pictures;  // by look, and the overlapping look
};

}  // namespace varnok
