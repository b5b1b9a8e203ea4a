#include "maintenance/run_clock.h"

#include <string>

#include "common/number_text.h"

namespace hg::maintenance {

namespace {

// The two-digit field at `start` of a clock text; its leading zero is ignored.
int16_t FieldOf(const std::string& text, size_t start) {
  return ToInt16(ParseNumber(std::string_view(text).substr(start, 2)));
}

}  // namespace

RunClock CaptureRunClock(Clock& clock) {
  RunClock run;
  run.month = FieldOf(LocalDateText(clock), 0);
  run.day = FieldOf(LocalDateText(clock), 3);
  run.hour = FieldOf(LocalTimeText(clock), 0);
  return run;
}

}  // namespace hg::maintenance
