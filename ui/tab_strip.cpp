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

QRect TabStrip::tabArea(int index) const { return tabRect(index).adjusted(-2, 0, 2, 2); }

void TabStrip::updateTab(int index) {
  if (index >= 1 && index <= count()) updateArea(tabArea(index));
}

void TabStrip::updateArea(const QRegion& area) {
  update(area);
  if (area.boundingRect().bottom() >= m_bandHeight - 1) m_paneEdge = QImage();
  // Qt leaves what an opaque widget covers to that widget.
  if (!parentWidget()) return;
  const QObjectList& siblings = parentWidget()->children();
  for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
    auto* over = qobject_cast<QWidget*>(siblings[i]);
    if (over && over->isVisible() && over->testAttribute(Qt::WA_OpaquePaintEvent) &&
        area.translated(pos()).intersects(over->geometry()))
      over->update(area.translated(pos() - over->pos()));
  }
}

void TabStrip::selectByUser(int index) {
  if (index < 1 || index > count() || index == m_selected + 1) return;
  const int previous = m_selected + 1;
  m_selected = index - 1;
  setAccessibleDescription(m_captions[m_selected]);
  // A new selected row moves every row; otherwise only the two tabs change their look.
  if ((previous - 1) / m_tabsPerRow != m_selected / m_tabsPerRow) {
    updateArea({0, 0, width(), m_bandHeight + 2});
  } else {
    updateArea(QRegion(tabArea(previous)) + tabArea(index));
  }
  announceSelectedTab(*this, previous);
  emit Click();
}

void TabStrip::selectNext(int step) { selectByUser((m_selected + step + count()) % count() + 1); }

QSize TabStrip::sizeHint() const { return {m_tabsPerRow * 40, m_bandHeight + 100}; }

void TabStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintRegion(painter, event->region());
}

QRect TabStrip::frameRect() const {
  return {0, m_bandHeight - 1, width(), height() - m_bandHeight + 1};
}

namespace {

constexpr int PaneEdgeRows = 6;  // the frame's top line, and below it the selected tab's join
constexpr int PaneMargin = 8;    // room for the frame's left, right and bottom edges

bool oneColour(const QImage& image, int y, int left, int right, QRgb colour) {
  for (int x = left; x < right; ++x)
    if (image.pixel(x, y) != colour) return false;
  return true;
}

}  // namespace

// Paints the pane's upper edge once, and finds out whether the pane below it is a single colour:
// along the edge's last row, and along a row at the pane's bottom.
void TabStrip::preparePaneEdge() {
  const QRect edge(0, m_bandHeight - 1, width(), PaneEdgeRows);
  const QWidget* top = window();
  const QBrush background = top->palette().brush(top->backgroundRole());
  const auto paintRows = [&](const QRect& rows) {
    QImage image(rows.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background.color());
    QPainter painter(&image);
    painter.translate(-rows.topLeft());
    paintRegion(painter, rows);
    return image;
  };
  m_paneEdge = paintRows(edge);
  m_plainPane = {};
  const int left = PaneMargin;
  const int right = width() - PaneMargin;
  const int bottom = height() - PaneMargin;
  if (background.style() != Qt::SolidPattern || right <= left || bottom <= edge.bottom() + 1)
    return;
  const QRgb colour = m_paneEdge.pixel(left, PaneEdgeRows - 1);
  if (!oneColour(m_paneEdge, PaneEdgeRows - 1, left, right, colour)) return;
  const QImage lowest = paintRows({0, bottom - 1, width(), 1});
  if (!oneColour(lowest, 0, left, right, colour)) return;
  m_paneColor = QColor::fromRgba(colour);
  m_plainPane = QRect(QPoint(left, edge.bottom() + 1), QPoint(right - 1, bottom - 1));
}

void TabStrip::paintUnder(QPainter& painter, const QRegion& region) {
  if (m_paneEdge.isNull() || m_paneEdge.width() != width()) preparePaneEdge();
  if (m_plainPane.isEmpty() || painter.device()->devicePixelRatio() != 1)
    return paintRegion(painter, region);
  const QRect edge(0, m_bandHeight - 1, width(), PaneEdgeRows);
  const QRect bounds = region.boundingRect();
  painter.fillRect(m_plainPane & bounds, m_paneColor);
  const QRect edgePart = edge & bounds;
  if (!edgePart.isEmpty())
    painter.drawImage(edgePart.topLeft(), m_paneEdge, edgePart.translated(-edge.topLeft()));
  const QRegion rest = region - m_plainPane - edge;
  if (rest.isEmpty()) return;
  painter.save();
  painter.setClipRegion(rest, Qt::IntersectClip);
  paintRegion(painter, rest);
  painter.restore();
}

void TabStrip::drawFrame(QPainter& painter) {
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.shape = QTabBar::RoundedNorth;
  frame.rect = frameRect();
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TabStrip::paintRegion(QPainter& painter, const QRegion& region) {
  if (region.intersects(frameRect())) drawFrame(painter);

  // The selected tab is drawn last so that its raised edge lies over its neighbours.
  for (int index = 1; index <= count(); ++index)
    if (index != m_selected + 1 && region.intersects(tabArea(index)))
      drawTab(painter, index, region);
  if (region.intersects(tabArea(m_selected + 1))) drawTab(painter, m_selected + 1, region);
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

void TabStrip::drawTab(QPainter& painter, int index, const QRegion& region) {
  const int i = index - 1;
  const QStyleOptionTab tab = tabOption(index);
  // The tab drawn just before this one, when it is its left neighbour: its edge may reach over.
  const bool afterNeighbour = i % m_tabsPerRow != 0 && i - 1 != m_selected && i != m_selected;
  if (afterNeighbour) {
    const QStyleOptionTab previous = tabOption(index - 1);
    drawTabShape(painter, tab, &previous);
  } else {
    drawTabShape(painter, tab, nullptr);
  }

  // The caption is centred by hand, because the style's label padding is meant for wide tabs
  // and would clip "P.30" on tabs this narrow.
  const QRect textRect = tab.rect.adjusted(
      0, i == m_selected ? 0 : style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &tab, this),
      0, 0);
  // Laying out a caption costs more than drawing the shape; a caption whose line lies outside the
  // region would be clipped away whole. The margin covers glyphs reaching past their line.
  const int lineHeight = fontMetrics().height();
  const int lineTop = textRect.top() + (textRect.height() - lineHeight) / 2;
  const QRect captionLine(textRect.left(), lineTop - 2, textRect.width(), lineHeight + 4);
  if (region.intersects(captionLine))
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
}

namespace {

// A tab's look: everything of its option the style's shape depends on. The caption and the row
// are drawn apart or not used by styles.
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

// Where the style's shape for this look puts pixels, relative to the tab's rectangle.
QRect TabStrip::shapeReach(const QStyleOptionTab& tab) {
  const quint64 key = lookKey(tab);
  if (const auto found = m_reach.constFind(key); found != m_reach.cend()) return *found;
  QImage alone(shapeClip(tab).size(), QImage::Format_ARGB32_Premultiplied);
  alone.fill(Qt::transparent);
  QPainter painter(&alone);
  QStyleOptionTab placed = tab;
  placed.rect.moveTopLeft({2, 0});
  style()->drawControl(QStyle::CE_TabBarTabShape, &placed, &painter, this);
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

// Most tabs look alike. A tab whose shape stays within its rows and does not reach left is drawn
// once over what lies beneath it (the window's background, the frame under the row next to the
// page, the edge of the tab drawn before it) and that finished picture is copied from then on:
// the same pixels, without the style's work.
void TabStrip::drawTabShape(QPainter& painter, const QStyleOptionTab& tab,
                            const QStyleOptionTab* previous) {
  const auto drawDirectly = [&] {
    painter.save();
    painter.setClipRect(shapeClip(tab), Qt::IntersectClip);
    style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, this);
    painter.restore();
  };
  const QWidget* top = window();
  const QBrush background = top->palette().brush(top->backgroundRole());
  if (background.style() != Qt::SolidPattern || painter.device()->devicePixelRatio() != 1)
    return drawDirectly();
  const QRect reach = shapeReach(tab).translated(tab.rect.topLeft());
  if (reach.isEmpty() || reach.left() < tab.rect.left() || reach.top() < tab.rect.top() ||
      reach.bottom() > tab.rect.bottom())
    return drawDirectly();

  const QRect tile = tab.rect.united(reach);
  const bool onFrame = tile.intersects(frameRect());
  const bool overlapped =
      previous != nullptr &&
      shapeReach(*previous).translated(previous->rect.topLeft()).intersects(tile);
  const std::pair<quint64, quint64> key{lookKey(tab) | (onFrame ? OnFrameBit : 0),
                                        overlapped ? lookKey(*previous) | PresentBit : 0};
  auto picture = m_tiles.constFind(key);
  if (picture == m_tiles.cend()) {
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background.color());
    QPainter p(&image);
    p.translate(-tile.topLeft());
    if (onFrame) drawFrame(p);
    if (overlapped) {
      p.save();
      p.setClipRect(shapeClip(*previous));
      style()->drawControl(QStyle::CE_TabBarTabShape, previous, &p, this);
      p.restore();
    }
    p.setClipRect(shapeClip(tab));
    style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &p, this);
    p.end();
    picture = m_tiles.insert(key, image);
  }
  painter.drawImage(tile.topLeft(), *picture);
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
  m_paneEdge = QImage();  // style, palette, font, enabled or active: the edge may look different
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
    m_reach.clear();
    m_tiles.clear();
  }
  QWidget::changeEvent(event);
}

void TabStrip::resizeEvent(QResizeEvent* event) {
  m_paneEdge = QImage();
  m_tiles.clear();  // the frame beneath the tabs has another size
  QWidget::resizeEvent(event);
}

void TabStrip::focusInEvent(QFocusEvent* event) {
  updateTab(m_selected + 1);
  announceFocusedTab(*this);
  QWidget::focusInEvent(event);
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
  updateTab(m_selected + 1);
  QWidget::focusOutEvent(event);
}

}  // namespace varnok
