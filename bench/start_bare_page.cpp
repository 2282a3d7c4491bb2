// The editor's page made of Qt's stock widgets with nothing of the editor's own, ended at its first
// expose: the bare main window with, in its client area and the editor's font, a stock tab bar of
// 30 tabs and the page's widget kinds (19 labels, 4 lines, 15 line edits, 9 lists on three shared
// models of 32, 256 and 256 entries, 2 option buttons). What these widgets cost to make and paint
// is the floor of the editor's start. "--no-tabs" leaves the tab bar out; "--tool-buttons" puts 30
// checkable QToolButtons in three rows of ten where the editor's tabs are instead; "--stay" leaves
// the program running after its first expose.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabBar>
#include <QToolButton>

#include "bench/bare_widgets.h"
#include "bench/first_expose.h"

namespace {

using varnok::bench::entries;

void addPage(QWidget* page) {
  for (int i = 0; i < 19; ++i) {
    auto* label = new QLabel(QStringLiteral("Label %1:").arg(i), page);
    label->setGeometry((i % 3) * 122, (i / 3) * 40, 50, 14);
  }
  for (int i = 0; i < 4; ++i) {
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 30 + i * 60, 360, 1);
  }
  for (int i = 0; i < 15; ++i) {
    auto* box = new QLineEdit(page);
    box->setGeometry(50 + (i % 5) * 60, 16 + (i / 5) * 40, 40, 17);
  }
  auto* classes = new QStringListModel(entries(32), page);
  auto* items = new QStringListModel(entries(256), page);
  auto* magic = new QStringListModel(entries(256), page);
  for (int i = 0; i < 9; ++i) {
    auto* list = new QComboBox(page);
    list->setModel(i == 0 ? classes : i < 5 ? items : magic);
    list->setCurrentIndex(-1);
    list->setGeometry((i % 3) * 122, 180 + (i / 3) * 30, 113, 22);
  }
  auto* group = new QButtonGroup(page);
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(QStringLiteral("Option %1").arg(i), page);
    option->setGeometry(i * 100, 290, 97, 17);
    group->addButton(option);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const bool noTabs = varnok::bench::hasOption(argc, argv, "--no-tabs");
  const bool toolButtons = varnok::bench::hasOption(argc, argv, "--tool-buttons");
  varnok::bench::BareMainWindow window;
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  font.setStyleHint(QFont::SansSerif);
  window.setFont(font);
  QWidget* client = window.centralWidget();
  if (toolButtons) {
    for (int i = 0; i < 30; ++i) {
      auto* button = new QToolButton(client);
      button->setText(QStringLiteral("P.%1").arg(i + 1));
      button->setCheckable(true);
      button->setAutoExclusive(true);
      button->setChecked(i == 0);
      button->setGeometry(8 + (i % 10) * 40, 8 + (i / 10) * 24, 40, 24);
    }
  } else if (!noTabs) {
    auto* tabs = new QTabBar(client);
    for (int i = 1; i <= 30; ++i) tabs->addTab(QStringLiteral("P.%1").arg(i));
    tabs->setGeometry(8, 8, 401, 72);
  }
  auto* page = new QWidget(client);
  page->setGeometry(24, 80, 369, 321);
  addPage(page);
  if (!varnok::bench::staysAfterFirstExpose(argc, argv)) varnok::bench::stopAtFirstExpose(window);
  window.show();
  return QApplication::exec();
}
