/*
 * Probes a path such as /varnok-bench-mark/load_state/begin and ignores the result, since the call
 * itself is the mark.
 */
#include "system_call_marks.h"

#include <unistd.h>

#include <string>

namespace varnok::bench {

void markSystemCalls(const char* figure, const char* edge) {
  const std::string mark = std::string("/varnok-bench-mark/") + figure + "/" + edge;
  static_cast<void>(::access(mark.c_str(), F_OK));
}

}  // namespace varnok::bench
