#pragma once

#include <array>

#include <QMainWindow>
#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;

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
  BareWidgets();

  // Fills every widget from one of two value sets, as a switch between two characters does.
  void fill(int which);

 private:
  std::array<QLineEdit*, 14> m_boxes{};
  std::array<QComboBox*, 9> m_lists{};
  std::array<QRadioButton*, 2> m_options{};
};

}  // namespace varnok::bench
