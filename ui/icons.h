#pragma once

#include <QIcon>
#include <QPixmap>

namespace varnok {

// The project's own pictures, drawn in code at 32 x 32.
QPixmap editorPicture();
QIcon editorIcon();
QIcon aboutIcon();

}  // namespace varnok
