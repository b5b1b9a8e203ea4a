/*
 * Reads the machine's local time, with milliseconds cut down to hundredths: 987 becomes 98.
 */
#include "common/clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace hg {

LocalTime SystemClock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalTime{now.wYear,   now.wMonth,  now.wDay, now.wHour, now.wMinute,
                   now.wSecond, now.wMilliseconds / 10};
}

}  // namespace hg
