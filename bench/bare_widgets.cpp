/*
 * Builds stock Qt widgets in the layout of the editor's window, with no editor logic behind them,
 * for benchmarks to drive. Both BareWidgets constructors go through addWidgets, which stores the
 * page's widgets in the member arrays; the one with tabs also makes the buttons. fill then writes
 * one of two value sets through those arrays. Qt's parents own the widgets, so the stored pointers
 * are never deleted here.
 */
#include "bare_widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolButton>

namespace varnok::bench {

namespace {

// The editor's client area, its tab strip and page, in pixels.
constexpr QSize ClientSize{418, 428};
constexpr QPoint StripPlace{8, 8};
constexpr QRect PageRect{24, 80, 369, 321};
// Equals the size of m_buttons; a larger count would write past that array.
constexpr int TabCount = 30;
// The strip's tabs: ten to a row in its band of 72 lines.
constexpr int TabsPerRow = 10;
constexpr QSize TabSize{40, 24};

}  // namespace

QStringList entries(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QStringLiteral("%1-Entry %1").arg(i);
  return list;
}

BareMainWindow::BareMainWindow() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  m_load = file->addAction(QStringLiteral("&Load"));
  m_load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  file->addAction(QStringLiteral("&Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addSeparator();
  file->addAction(QStringLiteral("&Exit"));
  menuBar()->addAction(QStringLiteral("&Max Out Money OFF"));
  menuBar()->addAction(QStringLiteral("&About"));
  auto* client = new QWidget(this);
  client->setFixedSize(ClientSize);
  setCentralWidget(client);
}

BareWidgets::BareWidgets() {
  setFixedSize(PageRect.size());
  addWidgets(this);
}

// Both tab numbers must lie in 1 to 30, as the indexes made from them go into m_buttons unchecked.
BareWidgets::BareWidgets(int firstTab, int secondTab) : m_tabIndexes{firstTab - 1, secondTab - 1} {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  for (int i = 0; i < TabCount; ++i) {
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("P.%1").arg(i + 1));
    button->setCheckable(true);
    // Siblings with this flag uncheck each other, so fill needs only to check the new button.
    button->setAutoExclusive(true);
    // Button 12 sits in column 2 of row 1: x = 8 + 80 = 88, y = 8 + 24 = 32.
    button->setGeometry({StripPlace + QPoint((i % TabsPerRow) * TabSize.width(),
                                             (i / TabsPerRow) * TabSize.height()),
                         TabSize});
    m_buttons[static_cast<std::size_t>(i)] = button;
  }
  m_buttons[static_cast<std::size_t>(m_tabIndexes[1])]->setChecked(true);
  auto* page = new QWidget(this);
  page->setGeometry(PageRect);
  addWidgets(page);
  setFixedSize(ClientSize);
}

void BareWidgets::addWidgets(QWidget* page) {
  for (std::size_t i = 0; i < m_boxes.size(); ++i) {
    m_boxes[i] = new QLineEdit(page);
    m_boxes[i]->setGeometry(static_cast<int>(i % 7) * 50, static_cast<int>(i / 7) * 24, 45, 17);
  }
  const QStringList classes = entries(32);
  const QStringList codes = entries(256);
  for (std::size_t i = 0; i < m_lists.size(); ++i) {
    m_lists[i] = new QComboBox(page);
    m_lists[i]->addItems(i == 0 ? classes : codes);
    m_lists[i]->setGeometry(static_cast<int>(i % 3) * 122, 60 + static_cast<int>(i / 3) * 32, 113,
                            22);
  }
  auto* group = new QButtonGroup(page);
  for (std::size_t i = 0; i < m_options.size(); ++i) {
    m_options[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), page);
    m_options[i]->setGeometry(static_cast<int>(i) * 100, 170, 97, 17);
    group->addButton(m_options[i]);
  }
}

// which must not be negative, as which % 2 becomes an array index. Going from 0 to 1 raises each
// box by 3 and moves each list by 11 entries, so no setter is handed the value it already holds.
void BareWidgets::fill(int which) {
  for (std::size_t i = 0; i < m_boxes.size(); ++i)
    m_boxes[i]->setText(QString::number(static_cast<int>(i) * 7 + which * 3));
  for (std::size_t i = 0; i < m_lists.size(); ++i)
    m_lists[i]->setCurrentIndex((static_cast<int>(i) * 5 + which * 11) % m_lists[i]->count());
  m_options[static_cast<std::size_t>(which % 2)]->setChecked(true);
  if (m_buttons[0] != nullptr)
    m_buttons[static_cast<std::size_t>(m_tabIndexes[static_cast<std::size_t>(which % 2)])]
        ->setChecked(true);
}

}  // namespace varnok::bench
