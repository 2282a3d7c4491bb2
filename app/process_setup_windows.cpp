#include "process_setup.h"

namespace varnok {

// Windows reports a write past a limit as the write's error; there is no signal to turn off.
void setUpProcess() {}

}  // namespace varnok
