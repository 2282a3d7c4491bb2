#pragma once

class QWidget;

namespace varnok {

// Loads the application's font right after the window's first frame is painted, while the player
// looks at the window. Nothing in the window itself shows that font (its controls take the
// design's fonts), but Qt's Load dialog and the message boxes do: without this, the first Load
// would match and open the font file between the key press and the dialog's first frame.
void preloadApplicationFontAfterFirstPaint(QWidget& window);

}  // namespace varnok
