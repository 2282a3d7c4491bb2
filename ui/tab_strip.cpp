#include "tab_strip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>

#include "tab_strip_accessibility.h"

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

void TabStrip::selectByUser(int index) {
  if (index < 1 || index > count() || index == m_selected + 1) return;
  const int previous = m_selected + 1;
  m_selected = index - 1;
  setAccessibleDescription(m_captions[m_selected]);
  update();
  announceSelectedTab(*this, previous);
  emit Click();
}

void TabStrip::selectNext(int step) {
  selectByUser((m_selected + step + count()) % count() + 1);
}

QSize TabStrip::sizeHint() const { return {m_tabsPerRow * 40, m_bandHeight + 100}; }

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);

  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.shape = QTabBar::RoundedNorth;
  frame.rect = QRect(0, m_bandHeight - 1, width(), height() - m_bandHeight + 1);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);

  // The selected tab is drawn last so that its raised edge lies over its neighbours.
  auto drawTab = [&](int index) {
    const int i = index - 1;
    QStyleOptionTab tab;
    tab.initFrom(this);
    tab.shape = QTabBar::RoundedNorth;
    tab.rect = tabRect(index);
    tab.text = m_captions[i];
    tab.row = displayRow(i / m_tabsPerRow);
    const int column = i % m_tabsPerRow;
    const int lastColumn = std::min(m_tabsPerRow, count() - tab.row * m_tabsPerRow) - 1;
    tab.position = column == 0 ? QStyleOptionTab::Beginning
                   : column == lastColumn ? QStyleOptionTab::End
                                          : QStyleOptionTab::Middle;
    tab.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (i == m_selected) {
      tab.state |= QStyle::State_Selected;
      if (hasFocus()) tab.state |= QStyle::State_HasFocus;
    }
    if (index == m_hovered) tab.state |= QStyle::State_MouseOver;
    // The shape comes from the style; the caption is centred by hand, because the style's label
    // padding is meant for wide tabs and would clip "P.30" on tabs this narrow.
    // Styles join the selected tab to the frame by filling below it; inside a tab bar of its own
    // that fill is clipped by the bar's edge, here it must be clipped by hand.
    painter.save();
    painter.setClipRect(tab.rect.adjusted(-2, 0, 2, 2));
    style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, this);
    painter.restore();
    const QRect textRect = tab.rect.adjusted(
        0, i == m_selected ? 0 : style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &tab, this),
        0, 0);
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, tab.palette,
                          isEnabled(), tab.text, QPalette::WindowText);

    if (i == m_selected && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = textRect.adjusted(4, 3, -4, -3);
      // Some styles draw the frame only after focus moved by keyboard; the strip always shows it,
      // since the keyboard is how it is used when it has the focus.
      focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  };
  for (int index = 1; index <= count(); ++index)
    if (index != m_selected + 1) drawTab(index);
  drawTab(m_selected + 1);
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
    m_hovered = hovered;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void TabStrip::leaveEvent(QEvent* event) {
  m_hovered = 0;
  update();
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

void TabStrip::focusInEvent(QFocusEvent* event) {
  update();
  announceFocusedTab(*this);
  QWidget::focusInEvent(event);
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace varnok
