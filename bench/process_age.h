#pragma once

namespace varnok::bench {

// The milliseconds since the system made this process, before any of its libraries were loaded:
// the start as the program itself sees it, without the launcher's time before the process was
// made (Wine's, under Wine). Negative when the system does not tell.
double processAgeMs();

}  // namespace varnok::bench
