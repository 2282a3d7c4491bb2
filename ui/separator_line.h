#pragma once

#include <QWidget>

namespace varnok {

// A plain horizontal line in the page's foreground role, as thick as the widget
// is high. It fills its whole rectangle: a line drawn through the middle of a
// one-pixel widget, as QFrame's HLine is, covers less than a device pixel at
// 125 % and 150 % and disappears.
class SeparatorLine final : public QWidget {
  Q_OBJECT

 public:
  explicit SeparatorLine(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnok
