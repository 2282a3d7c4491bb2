/*
 * Looks for a display or a platform choice in the environment, then in the arguments, and builds
 * the error text only when both come up empty.
 */
#include "display_check.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace varnok {

// A variable that is set but empty counts as unset, and a trailing -platform with no name after it
// does not count.
std::optional<QString> missingDisplay(const QStringList& arguments) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(name)) return std::nullopt;
  // Qt takes -platform, with one dash or two, followed by the platform's name.
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
      return std::nullopt;
  return QCoreApplication::applicationName() +
         QStringLiteral(
             ": there is no display to show the window on: DISPLAY and WAYLAND_DISPLAY are both "
             "unset. Run it from a desktop session, or name a platform with QT_QPA_PLATFORM or "
             "-platform.\n");
}

}  // namespace varnok
