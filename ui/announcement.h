#pragma once

class QString;
class QWidget;

namespace varnok {

// Has screen readers say TEXT as news from WINDOW, while nothing changes on screen: Qt 6.4 has no
// announcement of its own, so the window keeps a hidden notification that shows itself to screen
// readers alone, holding the text.
void announce(QWidget& window, const QString& text);

}  // namespace varnok
