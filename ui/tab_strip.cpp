#include "tab_strip.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace varnok {

TabStrip::TabStrip(const QStringList& captions, int bandHeight, int tabsPerRow, QWidget* parent)
    : QWidget(parent), m_captions(captions), m_bandHeight(bandHeight), m_tabsPerRow(tabsPerRow) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAccessibleDescription(m_captions.value(0));
}

int TabStrip::rows() const { return (count() + m_tabsPerRow - 1) / m_tabsPerRow; }

// As on the native multi-row tab control, the row holding the selected tab is shown next to the
// page, and the other rows keep their order above it.
int TabStrip::displayRow(int row) const {
  const int selectedRow = m_selected / m_tabsPerRow;
  return (row - selectedRow - 1 + 2 * rows()) % rows();
}

QRect TabStrip::tabRect(int index) const {
  const int i = index - 1;
  const int row = displayRow(i / m_tabsPerRow);
  const int column = i % m_tabsPerRow;
  const int rowHeight = m_bandHeight / rows();
  // Spread the remainder of the width over the first tabs so the rows end flush with the frame.
  const int base = width() / m_tabsPerRow;
  const int extra = width() % m_tabsPerRow;
  const int left = column * base + std::min(column, extra);
  const int tabWidth = base + (column < extra ? 1 : 0);
  return {left, m_bandHeight - (rows() - row) * rowHeight, tabWidth, rowHeight};
}

int TabStrip::tabAt(const QPoint& point) const {
  for (int index = 1; index <= count(); ++index)
    if (tabRect(index).contains(point)) return index;
  return 0;
}

QRect TabStrip::tabArea(int index) const { return TabTiles::tabArea(tabRect(index)); }

void TabStrip::updateTab(int index) {
  if (index >= 1 && index <= count()) update(tabArea(index));
}

void TabStrip::selectByUser(int index) {
  if (index < 1 || index > count() || index == m_selected + 1) return;
  const int previous = m_selected + 1;
  m_selected = index - 1;
  setAccessibleDescription(m_captions[m_selected]);
  // A new selected row moves every row; otherwise only the two tabs change their look.
  if ((previous - 1) / m_tabsPerRow != m_selected / m_tabsPerRow) {
    update(0, 0, width(), m_bandHeight + 2);
  } else {
    update(QRegion(tabArea(previous)) + tabArea(index));
  }
  emit selectionMoved(previous);
  emit Click();
}

void TabStrip::selectNext(int step) { selectByUser((m_selected + step + count()) % count() + 1); }

QSize TabStrip::sizeHint() const { return {m_tabsPerRow * 40, m_bandHeight + 100}; }

QStyleOptionTabWidgetFrame TabStrip::frameOption() const {
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.shape = QTabBar::RoundedNorth;
  frame.rect = {0, m_bandHeight - 1, width(), height() - m_bandHeight + 1};
  return frame;
}

void TabStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion& region = event->region();
  const QStyleOptionTabWidgetFrame frame = frameOption();
  if (region.intersects(frame.rect)) drawFrame(painter, region, frame);

  // The selected tab is drawn last so that its raised edge lies over its neighbours.
  for (int index = 1; index <= count(); ++index)
    if (index != m_selected + 1 && region.intersects(tabArea(index)))
      drawTab(painter, index, region, frame);
  if (region.intersects(tabArea(m_selected + 1))) drawTab(painter, m_selected + 1, region, frame);
}

// Qt's raster engine hands a fill of 96 spans or more to a pool of threads, which it starts on
// first use. The frame's sides are such fills when a repaint covers them whole, and would start
// six threads at the first paint for a few microseconds of work. So the sides are drawn in bands,
// and the rest, where a style's frame has no tall edge, at once; together the clips cover the
// region exactly, so the pixels are the same. Unscaled, the style draws each side as a line of
// its own, a span per line: bands of 64 lines. On a screen scaled up it fills the frame's outline
// as one path, a span per side and line of the device: bands of 40 lines of the device.
void TabStrip::drawFrame(QPainter& painter, const QRegion& region,
                         const QStyleOptionTabWidgetFrame& frame) {
  const double ratio = painter.device()->devicePixelRatio();
  const int bandLines = ratio == 1.0 ? 64 : std::max(1, static_cast<int>(40 / ratio));
  constexpr int SideWidth = 8;  // wider than any style's edge
  const auto drawClipped = [&](const QRegion& clip) {
    if (clip.isEmpty()) return;
    painter.save();
    painter.setClipRegion(clip, Qt::IntersectClip);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    painter.restore();
  };
  const QRegion toPaint = region & frame.rect;
  const QRect inner = frame.rect.adjusted(SideWidth, 0, -SideWidth, 0);
  drawClipped(toPaint & inner);
  const QRegion sides = toPaint - inner;
  const QRect reach = sides.boundingRect();
  for (int top = reach.top(); top <= reach.bottom(); top += bandLines)
    drawClipped(sides & QRect(reach.left(), top, reach.width(), bandLines));
}

QStyleOptionTab TabStrip::tabOption(int index) const {
  const int i = index - 1;
  QStyleOptionTab tab;
  tab.initFrom(this);
  tab.shape = QTabBar::RoundedNorth;
  tab.rect = tabRect(index);
  tab.text = m_captions[i];
  tab.row = displayRow(i / m_tabsPerRow);
  const int column = i % m_tabsPerRow;
  const int lastColumn = std::min(m_tabsPerRow, count() - tab.row * m_tabsPerRow) - 1;
  tab.position = column == 0            ? QStyleOptionTab::Beginning
                 : column == lastColumn ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
  tab.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (i == m_selected) {
    tab.state |= QStyle::State_Selected;
    if (hasFocus()) tab.state |= QStyle::State_HasFocus;
  }
  if (index == m_hovered) tab.state |= QStyle::State_MouseOver;
  return tab;
}

void TabStrip::drawTab(QPainter& painter, int index, const QRegion& region,
                       const QStyleOptionTabWidgetFrame& frame) {
  const int i = index - 1;
  const QStyleOptionTab tab = tabOption(index);
  // The tab drawn just before this one, when it is its left neighbour: its edge may reach over.
  const bool afterNeighbour = i % m_tabsPerRow != 0 && i - 1 != m_selected && i != m_selected;
  if (afterNeighbour) {
    const QStyleOptionTab previous = tabOption(index - 1);
    m_tiles.draw(painter, tab, &previous, frame, region);
  } else {
    m_tiles.draw(painter, tab, nullptr, frame, region);
  }

  if (i == m_selected && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = tab.rect.adjusted(4, 3, -4, -3);
    // Some styles draw the frame only after focus moved by keyboard; the strip always shows it,
    // since the keyboard is how it is used when it has the focus.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (const int index = tabAt(event->position().toPoint())) {
    setFocus(Qt::MouseFocusReason);
    selectByUser(index);
  }
}

void TabStrip::mouseMoveEvent(QMouseEvent* event) {
  const int hovered = tabAt(event->position().toPoint());
  if (hovered != m_hovered) {
    updateTab(m_hovered);
    m_hovered = hovered;
    updateTab(m_hovered);
  }
  QWidget::mouseMoveEvent(event);
}

void TabStrip::leaveEvent(QEvent* event) {
  updateTab(m_hovered);
  m_hovered = 0;
  QWidget::leaveEvent(event);
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
  const int current = m_selected + 1;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      selectByUser(current - 1);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      selectByUser(current + 1);
      break;
    case Qt::Key_Home:
      selectByUser(1);
      break;
    case Qt::Key_End:
      selectByUser(count());
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TabStrip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::FontChange)
    m_tiles.forgetLooks();
  QWidget::changeEvent(event);
}

void TabStrip::resizeEvent(QResizeEvent* event) {
  m_tiles.forgetPictures();  // the frame beneath the tabs has another size
  QWidget::resizeEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent* event) {
  updateTab(m_selected + 1);
  emit focusEntered();
  QWidget::focusInEvent(event);
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
  updateTab(m_selected + 1);
  QWidget::focusOutEvent(event);
}

}  // namespace varnok
