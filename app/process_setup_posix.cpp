#include "process_setup.h"

#include <csignal>

namespace varnok {

void setUpProcess() {
  // A save that meets a file-size limit must fail with EFBIG, so the editor can put back what
  // landed and say so; the signal's default would end the program in the middle of the write.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace varnok
