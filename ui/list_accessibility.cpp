#include "list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>

#include "accessibility_events.h"

namespace varnok {

namespace {

// Qt 6.4 tells AT-SPI nothing of a list's picked entry: its bridge has no selection interface and
// reads a value interface as a number. Screen readers read a collapsed list's entry from its text
// instead, so the picked entry is offered as the list's text, selected as a whole, the way a
// Windows list shows it. A new entry is announced as that selected text coming in; announcing the
// old one's removal as well would have it read out as "selection deleted" on every change.
class ListAccessibility final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ListAccessibility(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
    QObject::connect(list, &QComboBox::currentTextChanged, list, [this](const QString& entry) {
      if (entry.isEmpty()) return;
      QAccessibleTextInsertEvent inserted(this->list(), 0, entry);
      tellScreenReaders(inserted);
    });
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                              : QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? list()->currentText() : name;
      }
      case QAccessible::Value:
        return list()->currentText();
      case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
      default:
        return QAccessibleWidget::text(t);
    }
  }

  // The one child is the popup list of entries.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == list()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = list()->view()->isVisible();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (list()->view()->isVisible())
      list()->hidePopup();
    else
      list()->showPopup();
  }

  QString text(int startOffset, int endOffset) const override {
    return list()->currentText().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(list()->currentText().size()); }
  int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = selectionIndex == 0 ? characterCount() : 0;
  }
  int cursorPosition() const override { return 0; }
  // One run of plain text: runs of one character each, as Qt gives a line edit, make a reader
  // drop the last character.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  // The entry is picked, not typed: its text is not selected or walked through on its own.
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  void setCursorPosition(int) override {}
  void scrollToSubstring(int, int) override {}

 private:
  QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(QComboBox::staticMetaObject.className())) return nullptr;
  auto* list = qobject_cast<QComboBox*>(object);
  return list != nullptr && !list->isEditable() ? new ListAccessibility(list) : nullptr;
}

}  // namespace

void installListAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(listFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace varnok
