#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QList>
#include <QWidget>

#include "savestate/editor_state.h"

class QComboBox;
class QPainter;
class QLineEdit;
class QRadioButton;

namespace varnok {

// picOptions: the controls that show one character of the party and write every edit straight
// into its record, key by key and choice by choice.
class CharacterPage : public QWidget {
  Q_OBJECT

 public:
  CharacterPage(EditorState& state, QWidget* parent);

  // Shows character tabIndex (1 to 30); does nothing until a state has been read.
  void ShowCharacter(int tabIndex);

  // The page's controls in the order the Tab key visits them.
  QList<QWidget*> focusOrder() const;

  // Paints, in the page's coordinates, what lies beneath the page inside region. With one set,
  // the page paints its own background and a repaint of its controls repaints nothing under it.
  using Backdrop = std::function<void(QPainter& painter, const QRegion& region)>;
  void setBackdrop(Backdrop backdrop);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct NumericBinding {
    QLineEdit* box;
    std::uint8_t CharacterRecord::*member;
  };

  void buildControls();
  CharacterRecord* currentRecord();
  void showName(CharacterRecord& record);
  void showNumber(const NumericBinding& binding, const CharacterRecord& record);

  void numericBoxChange(const NumericBinding& binding);
  void nameChange();
  void cboClassClick();
  void cboItemClick(int index);
  void cboMagicClick(int index);
  void optAilmentsClick(int index);
  void keepAilmentsTabStopOnSelection();

  EditorState& m_state;
  QLineEdit* m_txtName = nullptr;
  QLineEdit* m_txtExp = nullptr;
  QComboBox* m_cboClass = nullptr;
  std::array<NumericBinding, 13> m_numeric{};  // txtLevel first, then the paired values
  std::array<QComboBox*, 4> m_cboItem{};
  std::array<QComboBox*, 4> m_cboMagic{};
  std::array<QRadioButton*, 2> m_optAilments{};
  Backdrop m_backdrop;
};

}  // namespace varnok
