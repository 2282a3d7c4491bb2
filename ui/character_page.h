#pragma once

#include <array>
#include <cstdint>

#include <QList>
#include <QWidget>

#include "savestate/editor_state.h"

class QComboBox;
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct NumericBinding {
    QLineEdit* box;
    std::uint8_t CharacterRecord::*member;
  };

  void buildControls();
  // The control at place in the focus order, as the page's table of controls gives it.
  QWidget* pageControl(std::size_t place) const;
  CharacterRecord* currentRecord();
  void showName(CharacterRecord& record);
  void showNumber(const NumericBinding& binding, const CharacterRecord& record);

  void numericBoxChange(const NumericBinding& binding);
  void nameChange();
  void cboClassClick();
  using CodeSlots = std::array<std::uint8_t, 4> CharacterRecord::*;
  void codeListClick(const std::array<QComboBox*, 4>& lists, CodeSlots codes, std::size_t width,
                     std::size_t index);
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
};

}  // namespace varnok
