#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace varnok {

// Why the window has nowhere to be shown, when nothing names a place for it: no display in the
// environment and no platform chosen on the command line (arguments as the program got them,
// its own name first) or in QT_QPA_PLATFORM. Qt would abort there with a message about
// reinstalling; this says what is wrong instead. Nothing on systems that always have a screen.
std::optional<QString> missingDisplay(const QStringList& arguments);

}  // namespace varnok
