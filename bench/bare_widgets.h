#pragma once

#include <array>

#include <QMainWindow>
#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace varnok::bench {

// List entries of the width the editor's lists show ("12-Entry 12").
QStringList entries(int count);

// A main window with the editor's menu bar, its client area and nothing else.
class BareMainWindow : public QMainWindow {
 public:
  BareMainWindow();

  // File, Load (Ctrl+O), which does nothing until connected.
  QAction* loadAction() const { return m_load; }

 private:
  QAction* m_load = nullptr;
};

// The page's widget kinds with nothing bound to them: 14 line edits, one list of 32 entries and
// eight of 256, two option buttons. Setting them all is the least a switch of character costs.
class BareWidgets : public QWidget {
 public:
  // The widgets alone, in the default font.
  BareWidgets();
  // The widgets on a page where the editor's page lies, in the editor's font, under 30 checkable
  // QToolButtons in three rows of ten, each where and as big as the strip's tab: a stock widget
  // that repaints only what changed, the two buttons whose look a switch changes (a stock
  // QTabBar repaints every tab). fill moves the checked button between firstTab and secondTab
  // (1-based).
  BareWidgets(int firstTab, int secondTab);

  // Fills every widget from one of two value sets, as a switch between two characters does.
  void fill(int which);

  // The page's first text box, the one a key goes to.
  QLineEdit* firstBox() const { return m_boxes[0]; }

 private:
  void addWidgets(QWidget* page);

  std::array<QLineEdit*, 14> m_boxes{};
  std::array<QComboBox*, 9> m_lists{};
  std::array<QRadioButton*, 2> m_options{};
  std::array<QToolButton*, 30> m_buttons{};  // none without tabs
  std::array<int, 2> m_tabIndexes{};         // 0-based, by which
};

}  // namespace varnok::bench
