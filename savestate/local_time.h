#pragma once

namespace varnok {

// A moment as the clock on the wall shows it, with the zone's offset from UTC in minutes.
struct LocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offsetMinutes = 0;
};

}  // namespace varnok
