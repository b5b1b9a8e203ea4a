/*
 * Steps an index through the stored readings, stopping at the last.
 */
#include "tests/support/fixed_clock.h"

namespace hg::test {

LocalTime FixedClock::Now() {
  const LocalTime reading = readings_[next_];
  if (next_ + 1 < readings_.size()) ++next_;
  return reading;
}

}  // namespace hg::test
