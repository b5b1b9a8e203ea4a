/*
 * Formats a clock's local time as zero-padded date or time text, reading the clock once per call.
 */
#include "common/clock.h"

#include <cstdio>

namespace hg {

std::string LocalDateText(Clock& clock) {
  const LocalTime now = clock.Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}

std::string LocalTimeText(Clock& clock) {
  const LocalTime now = clock.Now();
  int hour = now.hour;
  int minute = now.minute;
  // At 23:59:59.50 this gives 60, and the carries below make 24:00:00, which still matches
  // LocalDateText's unrounded day.
  int second = now.second + (now.hundredths >= 50 ? 1 : 0);
  if (second == 60) {
    second = 0;
    ++minute;
  }
  if (minute == 60) {
    minute = 0;
    ++hour;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

}  // namespace hg
