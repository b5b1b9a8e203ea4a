// The system's local clock, against the C library's reading of the same clock.
#include "common/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace hg {
namespace {

// The local time is the C library's local time, with hundredths.
TEST(SystemClock, LocalTime) {
  const std::time_t before = std::time(nullptr);
  const LocalTime now = SystemClock().Now();
  const std::time_t after = std::time(nullptr);
  std::tm reading{};
  reading.tm_year = now.year - 1900;
  reading.tm_mon = now.month - 1;
  reading.tm_mday = now.day;
  reading.tm_hour = now.hour;
  reading.tm_min = now.minute;
  reading.tm_sec = now.second;
  reading.tm_isdst = -1;
  const std::time_t read = std::mktime(&reading);
  // The C library's clock may be a coarser one that lags the system's by a moment.
  EXPECT_LE(std::llabs(static_cast<long long>(read - before)), 1);
  EXPECT_LE(std::llabs(static_cast<long long>(after - read)), 1);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

}  // namespace
}  // namespace hg
