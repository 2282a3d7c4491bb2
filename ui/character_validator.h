#pragma once

#include <optional>

#include <QValidator>

class QLineEdit;

namespace varnok {

// Keeps out of a text box every character that a rule of the core refuses, so
// the box never shows what its member cannot store. A key that would type such
// a character does nothing, as typing past the maximum length does; a paste (or
// a drop, or typing through an input method) keeps the characters that are
// allowed, and one that brings none leaves the box as it was. Text the program
// sets keeps its allowed characters quietly.
//
// A refusal of the user's input beeps and says at the box which characters were
// refused and why, in a tooltip; until the next change of the text the same
// words are the box's accessible description, so a screen reader that asks
// where it is reads them.
class CharacterValidator final : public QValidator {
  Q_OBJECT

 public:
  using Allowed = bool (*)(char16_t);
  // Why c is refused, as words that follow "c is" and "c and d are".
  using Reason = QString (*)(char16_t);

  // Gives box a validator for the rule; the box owns it.
  static void attach(QLineEdit* box, Allowed allowed, Reason reason);

  // The words a refusal of these characters shows, in the order they came, each
  // once.
  QString refusalText(const QString& refused) const;

  State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CharacterValidator(QLineEdit* box, Allowed allowed, Reason reason);

  QString allowedOf(const QString& text) const;
  void refuse(const QString& refused, const QString& textAfter) const;
  void textChanged(const QString& text);

  QLineEdit* m_box;
  Allowed m_allowed;
  Reason m_reason;
  QString m_before;             // the box's text before the change being validated
  mutable QString m_explained;  // the text the box's description speaks of
  mutable std::optional<QString> m_ownDescription;  // the box's description while a refusal's
                                                    // words stand in for it
};

}  // namespace varnok
