#include "display_check.h"

namespace varnok {

// Windows always has a desktop to show the window on.
std::optional<QString> missingDisplay(const QStringList&) { return std::nullopt; }

}  // namespace varnok
