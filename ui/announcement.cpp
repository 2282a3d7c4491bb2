#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "accessibility_events.h"

namespace varnok {

namespace {

// The window's hidden notification. It is never shown, so it takes no room and no input. It has
// no meta-object of its own: it is found among the plain widgets by its type.
class Notice final : public QWidget {
 public:
  explicit Notice(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("announcement"));
    hide();
  }
  QString news;
};

class NoticeAccessibility final : public QAccessibleWidget {
 public:
  explicit NoticeAccessibility(Notice* notice)
      : QAccessibleWidget(notice, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<Notice*>(widget())->news
                                  : QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* noticeFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(QWidget::staticMetaObject.className())) return nullptr;
  auto* notice = dynamic_cast<Notice*>(object);
  return notice != nullptr ? new NoticeAccessibility(notice) : nullptr;
}

Notice* noticeOf(QWidget& window) {
  for (QObject* child : window.children())
    if (auto* notice = dynamic_cast<Notice*>(child)) return notice;
  return nullptr;
}

}  // namespace

void announce(QWidget& window, const QString& text) {
  // Without a listener the notice would cost its widget for nothing, and the first save a
  // wake-up of the event loop.
  if (!screenReadersListen()) return;
  static const bool installed = [] {
    QAccessible::installFactory(noticeFactory);
    return true;
  }();
  (void)installed;
  Notice* notice = noticeOf(window);
  if (notice == nullptr) notice = new Notice(&window);
  notice->news = text;
  // Orca reads a notification out when it is shown; the new name comes first, or a reader that
  // keeps names would read the one before.
  QAccessibleEvent renamed(notice, QAccessible::NameChanged);
  tellScreenReaders(renamed);
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  tellScreenReaders(shown);
}

}  // namespace varnok
