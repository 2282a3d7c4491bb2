#include "character_validator.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QToolTip>
#include <algorithm>

namespace varnok {

namespace {

// How a refused character is named: itself when it shows, else its code point,
// since an invisible or blank character written as itself would read as
// nothing.
QString shownAs(const QString& character) {
  const QChar first = character.front();
  const bool shows =
      character.size() == 2 || (first.isPrint() && first.category() != QChar::Separator_Space);
  if (shows) return character;
  return QStringLiteral("U+%1").arg(first.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString listed(const QStringList& names) {
  if (names.size() == 1) return names.front();
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
         names.back();
}

// The characters of text, a surrogate pair taken as one.
QStringList charactersOf(const QString& text) {
  QStringList characters;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    characters << text.mid(i, pair ? 2 : 1);
    if (pair) ++i;
  }
  return characters;
}

}  // namespace

CharacterValidator::CharacterValidator(QLineEdit* box, Allowed allowed, Reason reason)
    : QValidator(box), m_box(box), m_allowed(allowed), m_reason(reason), m_before(box->text()) {}

void CharacterValidator::attach(QLineEdit* box, Allowed allowed, Reason reason) {
  auto* validator = new CharacterValidator(box, allowed, reason);
  box->setValidator(validator);
  box->installEventFilter(validator);
  connect(box, &QLineEdit::textChanged, validator,
          [validator](const QString& text) { validator->textChanged(text); });
}

QString CharacterValidator::refusalText(const QString& refused) const {
  // Characters with the same reason share one clause, in the order their first
  // one came.
  QStringList reasons;
  QList<QStringList> named;
  for (const QString& character : charactersOf(refused)) {
    const QString reason = m_reason(character.front().unicode());
    const QString name = shownAs(character);
    const qsizetype at = reasons.indexOf(reason);
    if (at < 0) {
      reasons << reason;
      named << QStringList{name};
    } else if (!named[at].contains(name)) {
      named[at] << name;
    }
  }
  QStringList clauses;
  for (qsizetype i = 0; i < reasons.size(); ++i)
    clauses << listed(named[i]) +
                   (named[i].size() == 1 ? QStringLiteral(" is ") : QStringLiteral(" are ")) +
                   reasons[i];
  return clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString CharacterValidator::allowedOf(const QString& text) const {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text)
    if (m_allowed(c.unicode())) kept += c;
  return kept;
}

QValidator::State CharacterValidator::validate(QString& input, int& pos) const {
  // The box runs this on every change, also for the texts a character's showing
  // sets, which are nearly always all allowed: look first, copy only when there
  // is something to take out.
  const auto allowed = [this](QChar c) { return m_allowed(c.unicode()); };
  if (std::all_of(input.cbegin(), input.cend(), allowed)) return Acceptable;

  // The box counts its text as the user's from the first edit on; setting a
  // text resets that before the text is validated, so the program's texts are
  // cleaned without a word.
  const bool byUser = m_box->isModified();
  if (byUser) {
    // What the edit brought: the text between the part of the old text kept
    // before it and the part after the cursor, which the edit leaves behind it.
    const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
    qsizetype after = 0;
    while (after < input.size() - cursor && after < m_before.size() &&
           input[input.size() - 1 - after] == m_before[m_before.size() - 1 - after])
      ++after;
    qsizetype before = 0;
    while (before < cursor && before < m_before.size() - after && input[before] == m_before[before])
      ++before;
    const QString brought = input.mid(before, input.size() - after - before);
    QString refused;
    for (const QChar c : brought)
      if (!m_allowed(c.unicode())) refused += c;
    if (refused.size() == brought.size() && !brought.isEmpty()) {
      // The box undoes an edit found invalid, selection and undo history
      // included.
      refuse(refused, m_before);
      return Invalid;
    }
    if (!refused.isEmpty()) refuse(refused, allowedOf(input));
  }

  QString kept;
  kept.reserve(input.size());
  int keptBeforeCursor = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    if (!m_allowed(input[i].unicode())) continue;
    kept += input[i];
    if (i < pos) ++keptBeforeCursor;
  }
  input = kept;
  pos = keptBeforeCursor;
  return Acceptable;
}

void CharacterValidator::fixup(QString& input) const { input = allowedOf(input); }

void CharacterValidator::refuse(const QString& refused, const QString& textAfter) const {
  const QString words = refusalText(refused);
  m_explained = textAfter;
  QApplication::beep();
  // The box's own description (what it holds) comes back once the refusal is over.
  if (!m_ownDescription) m_ownDescription = m_box->accessibleDescription();
  m_box->setAccessibleDescription(words);
  QToolTip::showText(m_box->mapToGlobal(QPoint(0, m_box->height())), words, m_box);
}

void CharacterValidator::textChanged(const QString& text) {
  m_before = text;
  // The description speaks of the refusal until the text changes from what the
  // refusal left.
  if (text != m_explained && m_ownDescription) {
    m_box->setAccessibleDescription(*std::exchange(m_ownDescription, std::nullopt));
    QToolTip::hideText();
  }
}

// Through validate alone a refused key would still replace the selection and
// start a new undo history; stopping the key first leaves the box exactly as it
// was. Keys whose text is a control character (Backspace, Ctrl+V) are commands,
// not characters, and pass.
bool CharacterValidator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    bool typesCharacters = !text.isEmpty();
    QString refused;
    for (const QChar c : text) {
      if (c.category() == QChar::Other_Control) typesCharacters = false;
      if (!m_allowed(c.unicode())) refused += c;
    }
    if (typesCharacters && !refused.isEmpty()) {
      refuse(refused, m_box->text());
      return true;
    }
  }
  return QValidator::eventFilter(watched, event);
}

}  // namespace varnok
