// The month, day and hour of one maintenance run, taken once at start-up. Every decision of
// the run works from these three values, however long the run takes.
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace hg::maintenance {

struct RunClock {
  int16_t month = 1;
  int16_t day = 1;
  int16_t hour = 0;  // 24 in the last half second of a day: the time text rounds up

  bool operator==(const RunClock&) const = default;
};

// Month and day from two readings of the date text, then the hour from a reading of the
// time text, in that order.
RunClock CaptureRunClock(Clock& clock);

}  // namespace hg::maintenance
