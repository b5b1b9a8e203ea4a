// The clocks of a run, read through interfaces so that a test can fix the time
// (tests/support/fixed_clock.h, tests/support/fake_wait_clock.h). SystemClock is
// implemented in clock_posix.cpp and clock_windows.cpp.
#pragma once

#include <chrono>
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

// The steady time a wait for a held file reads and spends (common/held_retry.h): the
// system's own, or a test's.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::chrono::milliseconds Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// mm-dd-yyyy, leading zeros kept.
std::string LocalDateText(Clock& clock);

// hh:mm:ss rounded to the nearest second: hundredths of 50 or more add a second, carrying
// into minutes and hours; the hour does not wrap, so the last half second of a day reads
// 24:00:00.
std::string LocalTimeText(Clock& clock);

}  // namespace hg
