#include "tab_strip_accessibility.h"

#include <chrono>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "tab_strip.h"

namespace varnok {

namespace {

// One tab of the strip. It has no object of its own, so the strip's interface owns it.
class TabAccessibility final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TabAccessibility(TabStrip* strip, int index) : m_strip(strip), m_index(index) {}

  bool isValid() const override { return m_strip && m_index >= 1 && m_index <= m_strip->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(m_strip.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? m_strip->caption(m_index) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = m_strip->tabRect(m_index);
    return {m_strip->mapToGlobal(tab.topLeft()), tab.size()};
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const bool selected = m_strip->SelectedItem().Index == m_index;
    s.disabled = !m_strip->isEnabled();
    s.invisible = !m_strip->isVisible();
    s.focusable = true;
    s.selectable = true;
    s.selected = selected;
    s.focused = selected && m_strip->hasFocus();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid() && m_strip->isEnabled()) m_strip->selectByUser(m_index);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TabStrip> m_strip;
  int m_index;  // 1-based, as the tabs are numbered
};

class TabStripAccessibility final : public QAccessibleWidget {
 public:
  explicit TabStripAccessibility(TabStrip* strip)
      : QAccessibleWidget(strip, QAccessible::PageTabList) {}
  ~TabStripAccessibility() override {
    for (const QAccessible::Id id : std::as_const(m_tabs))
      QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return strip()->count(); }

  // Children are numbered from 0, tabs from 1. Each tab's interface is made once and kept, so a
  // screen reader sees the same object for a tab every time it asks.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const QAccessible::Id id = m_tabs.value(index)) return QAccessible::accessibleInterface(id);
    auto* tab = new TabAccessibility(strip(), index + 1);
    m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint point = strip()->mapFromGlobal(QPoint(x, y));
    for (int index = 1; index <= strip()->count(); ++index)
      if (strip()->tabRect(index).contains(point)) return child(index - 1);
    return nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    return strip()->hasFocus() ? child(strip()->SelectedItem().Index - 1) : nullptr;
  }

 private:
  TabStrip* strip() const { return static_cast<TabStrip*>(widget()); }

  mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface* tabStripFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(TabStrip::staticMetaObject.className())) return nullptr;
  auto* strip = qobject_cast<TabStrip*>(object);
  return strip != nullptr ? new TabStripAccessibility(strip) : nullptr;
}

// Long enough for Orca to have read the focus change before it.
constexpr std::chrono::milliseconds BackToTheBoxDelay{400};

void announceTabFocus(TabStrip& strip) {
  QAccessibleEvent focus(&strip, QAccessible::Focus);
  focus.setChild(strip.SelectedItem().Index - 1);
  QAccessible::updateAccessibility(&focus);
}

void announceSelectedTab(TabStrip& strip, int previous) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&strip);
  if (list == nullptr) return;
  if (QAccessibleInterface* before = list->child(previous - 1)) {
    QAccessible::State selected;
    selected.selected = true;
    QAccessibleStateChangeEvent deselected(before, selected);
    QAccessible::updateAccessibility(&deselected);
    // Qt's AT-SPI bridge passes on no change of the selected state; a removal from the selection
    // is what reaches screen readers as the tab no longer being selected.
    QAccessibleEvent removed(before, QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&removed);
  }
  QAccessibleEvent selection(&strip, QAccessible::Selection);
  selection.setChild(strip.SelectedItem().Index - 1);
  QAccessible::updateAccessibility(&selection);
  if (strip.hasFocus()) {
    announceTabFocus(strip);
    return;
  }
  // Switched from inside the page (Ctrl+Tab), the focus stays on a box that now shows another
  // character, where a tab widget would move it into the new page. Screen readers hear the new
  // tab, then the box again. A reader keeps only the last of the focus changes it has not yet
  // handled, so the box follows only once the tab has had time to be read out.
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || focused->window() != strip.window()) return;
  announceTabFocus(strip);
  QTimer::singleShot(BackToTheBoxDelay, focused, [focused] {
    if (!focused->hasFocus()) return;
    QAccessibleEvent focus(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  });
}

void announceFocusedTab(TabStrip& strip) {
  if (!QAccessible::isActive()) return;
  // Qt announces the strip itself once its focus handling is done; the tab follows after that.
  QTimer::singleShot(0, &strip, [&strip] {
    if (strip.hasFocus()) announceTabFocus(strip);
  });
}

}  // namespace

void installTabStripAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(tabStripFactory);
    return true;
  }();
  (void)installed;
}

void announceTabStripChanges(TabStrip& strip) {
  QObject::connect(&strip, &TabStrip::selectionMoved, &strip,
                   [&strip](int previous) { announceSelectedTab(strip, previous); });
  QObject::connect(&strip, &TabStrip::focusEntered, &strip,
                   [&strip] { announceFocusedTab(strip); });
}

}  // namespace varnok
