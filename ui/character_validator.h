#pragma once

#include <QValidator>

class QLineEdit;

namespace varnok {

// Keeps out of a text box every character that a rule of the core refuses, so the box never
// shows what its member cannot store. A key that would type such a character does nothing, as
// typing past the maximum length does; a paste (or a drop, or text the program sets) keeps the
// characters that are allowed.
class CharacterValidator final : public QValidator {
  Q_OBJECT

 public:
  using Allowed = bool (*)(char16_t);

  // Gives box a validator for the rule; the box owns it.
  static void attach(QLineEdit* box, Allowed allowed);

  // Takes the refused characters out rather than refusing the whole text, so a paste keeps the
  // rest.
  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CharacterValidator(Allowed allowed, QObject* parent);

  Allowed m_allowed;
};

}  // namespace varnok
