#include "list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>

namespace varnok {

namespace {

class ListAccessibility final : public QAccessibleWidget {
 public:
  explicit ListAccessibility(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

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
