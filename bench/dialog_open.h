#pragma once

class QString;
class QWidget;

namespace varnok::bench {

// The filter the editor's Load dialog hands to Qt, as the bare program passes it too; the
// editor's program checks its own dialog against it, so the two cannot drift apart.
QString loadDialogFilter();

// Shows the window, waits until it is painted and active, then presses Ctrl+O on it `opens`
// times. Each open is measured from the key press to the first painted frame of the modal window
// it brings up: the instructions in between under callgrind (collection off outside, one dump per
// open, "open1", "open2"), and the wall time, printed with the class of the window as
// "open1_ms 12.3 QFileDialog" on standard output. Each dialog is cancelled once painted. Returns
// the exit status: 1 when a press opened nothing.
int measureDialogOpens(QWidget& window, int opens);

}  // namespace varnok::bench
