#pragma once

class QWidget;

namespace varnok::bench {

// Ends the program right after the window's first expose has been painted, printing the peak
// resident memory so far ("peak_rss_kib N") and the milliseconds since the process was made
// ("start_ms N", see processAgeMs) to standard error. Everything up to that point is
// the start being measured; the teardown is not.
void stopAtFirstExpose(QWidget& window);

// Whether the program was started with "--stay": it then goes on running after the first expose,
// for the threads it keeps to be counted.
bool staysAfterFirstExpose(int argc, char* argv[]);

// Whether one of the arguments after the program's name is option.
bool hasOption(int argc, char* argv[], const char* option);

}  // namespace varnok::bench
