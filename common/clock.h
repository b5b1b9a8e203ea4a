// The local clock, read through an interface so that a test can fix the time
// (tests/support/fixed_clock.h).
#pragma once

#include <string>

namespace hg {

struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

// The system's local time; the hundredths are the sub-second part truncated.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
};

// mm-dd-yyyy, leading zeros kept.
std::string LocalDateText(Clock& clock);

// hh:mm:ss rounded to the nearest second: hundredths of 50 or more add a second, carrying
// into minutes and hours; the hour does not wrap, so the last half second of a day reads
// 24:00:00.
std::string LocalTimeText(Clock& clock);

}  // namespace hg
