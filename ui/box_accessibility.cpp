/*
 * Gives screen readers the text, selection and cursor of a plain QLineEdit.
 * installBoxAccessibility registers boxFactory with Qt, which calls it when it needs a description
 * of an object; the factory answers with a BoxAccessibility for a box that shows what is typed.
 * That object keeps no copy of the text: queries read the box as it is at that moment, and edits
 * end in its setText.
 */
#include "box_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace varnok {

namespace {

class BoxAccessibility final : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  explicit BoxAccessibility(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  // Qt asks here for the extra interfaces. The result is a void pointer, so each cast must first
  // pick the matching base class, whose address within the object may differ from this.
  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
      default:
        return QAccessibleWidget::interface_cast(type);
    }
  }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    // QLineEdit::setText also changes a read-only box, so the check has to be made here.
    if (!box()->isReadOnly()) box()->setText(text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !box()->isReadOnly();
    s.readOnly = box()->isReadOnly();
    s.selectableText = true;
    return s;
  }

  // The text, its selection and the cursor.
  QString text(int startOffset, int endOffset) const override {
    // endOffset is exclusive: for "74", offsets 1 to 2 give "4".
    return box()->text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(box()->text().size()); }
  int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText()) return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
  }
  void addSelection(int startOffset, int endOffset) override {
    // A line edit holds one selection, so an added one replaces it.
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) box()->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    // QLineEdit takes a start and a length, not an end.
    if (selectionIndex == 0) box()->setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return box()->cursorPosition(); }
  void setCursorPosition(int position) override { box()->setCursorPosition(position); }
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    // No attributes, over a range that spans the whole text, make it a single run.
    return {};
  }
  // The boxes are wide enough for their few characters, so the text never scrolls inside them.
  QRect characterRect(int offset) const override {
    const QString character = text(offset, offset + 1);
    if (character.isEmpty()) return {};
    const QFontMetrics metrics(box()->font());
    const QRect contents = box()->contentsRect() - box()->textMargins();
    // The left edge is the width of the text before the character: for offset 1 in "74", the width
    // of "7".
    const QRect local(contents.left() + metrics.horizontalAdvance(box()->text().left(offset)),
                      contents.top(), metrics.horizontalAdvance(character), metrics.height());
    return {box()->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    // The start is set last, so the cursor stays there.
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
  }

  // Edits a screen reader asks for go through the box's text, and so through its change handling.
  void deleteText(int startOffset, int endOffset) override {
    replaceText(startOffset, endOffset, QString());
  }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    if (box()->isReadOnly()) return;
    // Works on a copy and sets it whole: in "74", replacing 1 to 2 with "5" gives "75".
    box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
  }

 private:
  // The cast holds because the constructor accepts nothing but a QLineEdit.
  QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* boxFactory(const QString& className, QObject* object) {
  // Qt tries an object's class name and then those of its base classes, so a subclass of QLineEdit
  // can get here too. Null lets Qt go on looking.
  if (className != QLatin1String(QLineEdit::staticMetaObject.className())) return nullptr;
  auto* box = qobject_cast<QLineEdit*>(object);
  // A password box keeps Qt's own description, which hides what is typed.
  return box != nullptr && box->echoMode() == QLineEdit::Normal ? new BoxAccessibility(box)
                                                                : nullptr;
}

}  // namespace

void installBoxAccessibility() {
  // The initialiser of a local static runs on the first call alone, so the factory is not added
  // twice.
  static const bool installed = [] {
    QAccessible::installFactory(boxFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace varnok
