#pragma once

namespace varnok::bench {

// A system call strace shows with its text, and that touches nothing: a figure's calls are the
// ones of the same thread between its "begin" and its "end" (scripts/bench.sh and
// bench/save-and-idle.sh pick them out).
void markSystemCalls(const char* figure, const char* edge);

}  // namespace varnok::bench
