#pragma once

class QWidget;

namespace varnok::bench {

// Ends the program right after the window's first expose has been painted, printing the peak
// resident memory so far ("peak_rss_kib N") to standard error. Everything up to that point is
// the start being measured; the teardown is not.
void stopAtFirstExpose(QWidget& window);

}  // namespace varnok::bench
