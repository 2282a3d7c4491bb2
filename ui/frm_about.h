#pragma once

#include <QDialog>

namespace varnok {

// The credits, shown modally over the editor. Fixed content; closed with its close box.
class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* owner);

  static QString creditsText();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace varnok
