#pragma once

#include <utility>

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QStyleOptionTab>
#include <QWidget>

class QPainter;

namespace varnok {

// A tab strip that shows all of its tabs at once, in rows of equal width across the top band,
// drawn with the platform's tab look. Above the tabs' band the rest of the strip is the page
// frame; the page itself is a separate widget placed over it.
class TabStrip : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    int Index;  // 1-based, as the tabs are numbered
  };

  TabStrip(const QStringList& captions, int bandHeight, int tabsPerRow, QWidget* parent = nullptr);

  Item SelectedItem() const { return {m_selected + 1}; }
  int count() const { return static_cast<int>(m_captions.size()); }
  QString caption(int index) const { return m_captions.value(index - 1); }
  QRect tabRect(int index) const;

  // Selects the tab as the user would, raising Click when the selection moves.
  void selectByUser(int index);
  void selectNext(int step);  // wraps around, as Ctrl+Tab does

  // Paints what the strip shows inside region (in the strip's own coordinates): the frame and
  // the tabs that reach into it. A widget lying over the strip can draw the strip beneath itself
  // with this instead of leaving it to the strip.
  void paintRegion(QPainter& painter, const QRegion& region);
  // The same pixels as paintRegion, for a widget lying over the strip's pane: a plain pane is one
  // fill, and the pane's upper edge, where the selected tab joins it, is copied from a picture
  // kept until that edge changes.
  void paintUnder(QPainter& painter, const QRegion& region);

 signals:
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QSize sizeHint() const override;

 private:
  int rows() const;
  int displayRow(int row) const;
  int tabAt(const QPoint& point) const;
  // Where a tab may paint: its rectangle, and the edges by which the style joins it to its
  // neighbours and to the frame.
  QRect tabArea(int index) const;
  QRect frameRect() const;
  void drawFrame(QPainter& painter);
  void updateTab(int index);
  // Repaints area of the strip, also where a widget that paints the strip beneath itself covers it.
  void updateArea(const QRegion& area);
  void preparePaneEdge();
  QStyleOptionTab tabOption(int index) const;
  void drawTab(QPainter& painter, int index, const QRegion& region);
  QRect shapeReach(const QStyleOptionTab& tab);
  void drawTabShape(QPainter& painter, const QStyleOptionTab& tab, const QStyleOptionTab* previous);

  QStringList m_captions;
  int m_bandHeight;
  int m_tabsPerRow;
  int m_selected = 0;  // 0-based
  int m_hovered = 0;   // 1-based; 0 when the mouse is over no tab
  QImage m_paneEdge;   // null until painted, and after the edge changed
  QRect m_plainPane;   // where the pane is one colour; empty when it is not plain
  QColor m_paneColor;
  QHash<quint64, QRect> m_reach;                       // by look
  QHash<std::pair<quint64, quint64>, QImage> m_tiles;  // by look, and the overlapping look
};

}  // namespace varnok
