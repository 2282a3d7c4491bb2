/*
 * Takes the process's age as the system time now less its creation time, both FILETIME counts.
 */
#include <windows.h>

#include "process_age.h"

namespace varnok::bench {

namespace {

double hundredNanoseconds(const FILETIME& time) {
  return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                             time.dwLowDateTime);
}

}  // namespace

double processAgeMs() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) return -1;
  GetSystemTimePreciseAsFileTime(&now);
  // 10,000 units of 100 ns make a millisecond, so 25,000,000 units give 2500.
  return (hundredNanoseconds(now) - hundredNanoseconds(created)) / 1e4;
}

}  // namespace varnok::bench
