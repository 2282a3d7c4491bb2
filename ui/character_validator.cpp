#include "character_validator.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>

namespace varnok {

CharacterValidator::CharacterValidator(Allowed allowed, QObject* parent)
    : QValidator(parent), m_allowed(allowed) {}

void CharacterValidator::attach(QLineEdit* box, Allowed allowed) {
  auto* validator = new CharacterValidator(allowed, box);
  box->setValidator(validator);
  box->installEventFilter(validator);
}

QValidator::State CharacterValidator::validate(QString& input, int& pos) const {
  // The box runs this on every change, also for the texts a character's showing sets, which are
  // nearly always all allowed: look first, copy only when there is something to take out.
  const auto allowed = [this](QChar c) { return m_allowed(c.unicode()); };
  if (std::all_of(input.cbegin(), input.cend(), allowed)) return Acceptable;
  QString kept;
  kept.reserve(input.size());
  int keptBeforeCursor = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    if (!m_allowed(input[i].unicode())) continue;
    kept += input[i];
    if (i < pos) ++keptBeforeCursor;
  }
  if (kept.size() != input.size()) {
    input = kept;
    pos = keptBeforeCursor;
  }
  return Acceptable;
}

void CharacterValidator::fixup(QString& input) const {
  int pos = static_cast<int>(input.size());
  validate(input, pos);
}

// Through validate alone a refused key would still replace the selection and start a new undo
// history; stopping the key first leaves the box exactly as it was. Keys whose text is a control
// character (Backspace, Ctrl+V) are commands, not characters, and pass.
bool CharacterValidator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    bool typesCharacters = !text.isEmpty();
    bool refused = false;
    for (const QChar c : text) {
      if (c.category() == QChar::Other_Control) typesCharacters = false;
      if (!m_allowed(c.unicode())) refused = true;
    }
    if (typesCharacters && refused) return true;
  }
  return QValidator::eventFilter(watched, event);
}

}  // namespace varnok
