/*
 * One watcher slot serves the whole program: setting a watcher replaces the last, and both the
 * listening check and the telling read it.
 */
#include "accessibility_events.h"

#include <QAccessible>

namespace varnok {

namespace {

std::function<void(QAccessibleEvent&)>& watcher() {
  static std::function<void(QAccessibleEvent&)> watching;
  return watching;
}

}  // namespace

bool screenReadersListen() { return watcher() || QAccessible::isActive(); }

void tellScreenReaders(QAccessibleEvent& event) {
  if (watcher()) watcher()(event);
  QAccessible::updateAccessibility(&event);
}

void watchScreenReaderEvents(std::function<void(QAccessibleEvent&)> watcher) {
  // The parameter hides the function of the same name, hence the qualified call.
  varnok::watcher() = std::move(watcher);
}

}  // namespace varnok
