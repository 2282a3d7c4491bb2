#pragma once

#include <QStringList>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QWidget>

#include "tab_tiles.h"

class QPainter;

namespace varnok {

// A tab strip that shows all of its tabs at once, in rows of equal width across the top band,
// drawn with the platform's tab look. Below the tabs' band the rest of the strip is the page
// frame; the page itself is a separate widget placed over it. What it tells screen readers is
// left to whoever listens to its signals.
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

  // Selects the tab as the user would, raising selectionMoved and Click when the selection moves.
  void selectByUser(int index);
  void selectNext(int step);  // wraps around, as Ctrl+Tab does

 signals:
  // The selection moved from tab previous (1-based) to the one now selected; raised before Click.
  void selectionMoved(int previous);
  void Click();
  // The strip has taken the focus.
  void focusEntered();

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
  // Where the tab may paint (TabTiles::tabArea).
  QRect tabArea(int index) const;
  QStyleOptionTabWidgetFrame frameOption() const;
  void updateTab(int index);
  QStyleOptionTab tabOption(int index) const;
  void drawFrame(QPainter& painter, const QRegion& region, const QStyleOptionTabWidgetFrame& frame);
  void drawTab(QPainter& painter, int index, const QRegion& region,
               const QStyleOptionTabWidgetFrame& frame);

  QStringList m_captions;
  int m_bandHeight;
  int m_tabsPerRow;
  int m_selected = 0;  // 0-based
  int m_hovered = 0;   // 1-based; 0 when the mouse is over no tab
  TabTiles m_tiles{*this};
};

}  // namespace varnok
