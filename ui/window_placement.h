#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace varnok {

// Where the top-left corner of a window's frame (title bar included) goes in a
// screen's available area: centred on each axis, but at the area's start on an
// axis where the frame is larger than the area, so that the title bar and the
// menus can still be reached.
QPoint placedFrameTopLeft(QSize frame, const QRect& available);

// Places a top-level window that is being shown in its screen's available area,
// and places it again once the window system reports the frame around it: X11
// tells the frame's size only after the first show, so the first placement
// centres the window without its title bar.
void placeOnScreen(QWidget& window);

}  // namespace varnok
