#include "maintenance/usage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failure.h"
#include "tests/support/board_fixture.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::LineOf;
using test::RunResult;

HourCounts CountsAt(int16_t hour, uint16_t calls) {
  HourCounts counts{};
  counts[static_cast<size_t>(hour)] = calls;
  return counts;
}

// The divisor counts the rest of the last month when the month has changed.
TEST(DaysDivisor, ChangeOfMonth) {
  struct Case {
    int16_t lastMonth, month, periodIndex, day, divisor;
  };
  const Case cases[] = {
      {5, 5, 3, 14, 14},  // same month: the index is not counted
      {4, 5, 2, 3, 31},   // 30 - 2 + 3
      {2, 3, 0, 1, 29},   // February counts 28 days
      {12, 1, 3, 2, 30},  // 31 - 3 + 2
  };
  for (const Case& c : cases) {
    const ControlSettings settings{
        .range = 1, .lastMonth = c.lastMonth, .periodIndex = c.periodIndex};
    EXPECT_EQ(ComputeAdjustment({}, settings, RunClock{c.month, c.day, 10}).daysDivisor, c.divisor)
        << c.lastMonth << " to " << c.month;
  }
}

// A month outside the table counts as the longest.
TEST(DaysDivisor, MonthOutsideTheTable) {
  for (const int16_t month :
       {int16_t{0}, int16_t{13}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    EXPECT_EQ(DaysOfMonth(month), 31) << month;
    const ControlSettings settings{.lastMonth = month, .periodIndex = 1};
    EXPECT_EQ(ComputeAdjustment({}, settings, RunClock{5, 3, 10}).daysDivisor, 33);
  }
  const int16_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int16_t month = 1; month <= 12; ++month) EXPECT_EQ(DaysOfMonth(month), lengths[month - 1]) << month;
}

// A divisor of zero fails the division.
TEST(DaysDivisor, Zero) {
  const ControlSettings settings{.lastMonth = 2, .periodIndex = 29};
  EXPECT_EQ(DaysDivisor(settings, RunClock{3, 1, 10}), 0);
  EXPECT_THROW(ComputeAdjustment({}, settings, RunClock{3, 1, 10}), Failure);
}

// Only a delete switch above 0 leaves the log out.
TEST(CountsCurrentLog, DeleteSwitches) {
  EXPECT_TRUE(CountsCurrentLog(0));
  EXPECT_TRUE(CountsCurrentLog(-1));
  EXPECT_FALSE(CountsCurrentLog(1));
  EXPECT_FALSE(CountsCurrentLog(7));
}

// The change is steps away from an average of six.
TEST(ComputeAdjustment, StepsFromAnAverageOfSix) {
  struct Case {
    int16_t range;
    uint16_t calls;
    int16_t maximum, step, average, change;
  };
  const Case cases[] = {
      {0, 0, 60, 10, 0, 60},    {0, 60, 60, 10, 6, 0},     {0, 120, 60, 10, 12, -60},
      {1, 30, 48, 8, 3, 24},    {2, 80, 36, 6, 8, -12},    {3, 0, 24, 4, 0, 24},
      {4, 120, 12, 2, 12, -12}, {4, 5000, 12, 2, 12, -12},  // capped at 12
      {1, 29, 48, 8, 2, 32},                                // 29 / 10 truncates
      {1, 32768, 48, 8, 12, -48},  // counts past 32 767 are calls, not a negative number
      {1, 65535, 48, 8, 12, -48},
      {5, 120, 0, 0, 12, 0},  // range 5: no change at all
  };
  for (const Case& c : cases) {
    const ControlSettings settings{.range = c.range, .lastMonth = 5};
    const UsageMeasure measure =
        ComputeAdjustment(CountsAt(9, c.calls), settings, RunClock{5, 10, 9});
    EXPECT_EQ(measure, (UsageMeasure{c.maximum, c.step, c.calls, 10, c.average, c.change}))
        << "range " << c.range << " calls " << c.calls;
  }
}

// Only a hand-edited control file makes the divisor negative; the average then stays 0, and
// the change within the range maximum.
TEST(ComputeAdjustment, NegativeDivisor) {
  const ControlSettings settings{.range = 1, .lastMonth = 2, .periodIndex = 40};
  for (const uint16_t calls : {uint16_t{0}, uint16_t{50}, uint16_t{33000}, uint16_t{65535}}) {
    const UsageMeasure measure = ComputeAdjustment(CountsAt(9, calls), settings, RunClock{3, 1, 9});
    EXPECT_EQ(measure.daysDivisor, -11);  // 28 - 40 + 1
    EXPECT_EQ(measure.average, 0) << calls;
    EXPECT_EQ(measure.change, 48) << calls;
  }
}

// Hour 24 has no calls.
TEST(ComputeAdjustment, HourTwentyFour) {
  HourCounts counts;
  counts.fill(500);
  const UsageMeasure measure =
      ComputeAdjustment(counts, {.range = 2, .lastMonth = 5}, RunClock{5, 1, 24});
  EXPECT_EQ(measure.calls, 0);
  EXPECT_EQ(measure.change, 36);
}

// A count is replaced only by a positive growth.
// The growth is the difference of RA's words taken as a signed 16-bit value.
TEST(GrowthWherePositive, PositiveGrowthOnly) {
  struct Case {
    uint16_t snapshot, current, counted;
  };
  const Case cases[] = {
      {40, 45, 5},          {40, 40, 40},        {40, 10, 40},  // no growth keeps the snapshot
      {0, 7, 7},            {0, 0, 0},           {33000, 33000, 33000},
      {33000, 33100, 100},  {32768, 32767, 32768},  // wraps to -1: not a growth
      {65530, 5, 11},       // the word passed 65 535 and began again
      {0, 32767, 32767},    {0, 32768, 0},       // a growth of 32 768 wraps to -32 768
      {100, 65535, 100},    // wraps to -101
  };
  HourCounts snapshot{};
  HourCounts current{};
  for (size_t i = 0; i < std::size(cases); ++i) {
    snapshot[i] = cases[i].snapshot;
    current[i] = cases[i].current;
  }
  const HourCounts counts = GrowthWherePositive(snapshot, current);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(counts[i], cases[i].counted) << cases[i].snapshot << " to " << cases[i].current;
  }
  for (size_t i = std::size(cases); i < counts.size(); ++i) EXPECT_EQ(counts[i], 0);
}

// No run here begins a period: the stored index is never that of the run's week.
class UsageRun : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteLimits({"10 60"});
    board_.Write("TIMELOG.OLD", ActivityBytes({{14, 93}}));
  }

  std::string AverageLine() const { return LineOf(board_.Read("HOURGATE.TXT"), 2); }

  Board board_;
};

// A change of month divides by the days since the last run's period.
TEST_F(UsageRun, ChangeOfMonth) {
  // Weekly, index 2 as loaded, on the third: 30 - 2 + 3 = 31 days, 93 calls, 3 a day. This
  // run's own index (0) does not enter the divisor.
  board_.WriteControl({.period = 1,
                       .range = 1,
                       .deleteSwitch = 1,
                       .lastMonth = 4,
                       .lastHour = 23,
                       .periodIndex = 2});
  ASSERT_EQ(board_.Run(At(5, 3, 14, 5, 9)).status, 0);
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 3 calls per hour.");
}

// The log is not read when delete is on.
TEST_F(UsageRun, DeleteOn) {
  board_.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 23});
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_FALSE(board_.Exists("TIMELOG.BBS"));
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 3 calls per hour.");
}

// The growth of the log counts where there is any.
TEST_F(UsageRun, LogGrowth) {
  board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 23});
  board_.Write("TIMELOG.BBS", ActivityBytes({{14, 93 + 62}}));
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 2 calls per hour.");
}

// A missing log is created and leaves the snapshot's counts.
TEST_F(UsageRun, MissingLog) {
  board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 23});
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_EQ(board_.Read("TIMELOG.BBS"), "");
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 3 calls per hour.");
}

// A log cut short reads as zeros from its end, which a run notes and reads on through.
TEST_F(UsageRun, PartOfARecord) {
  const std::string whole = ActivityBytes({{14, 93}});
  struct Case {
    std::string old_log, current_log;
    std::string errors;
  };
  const std::string note = ": 30 of 71 bytes; the rest read as 0\n";
  const Case cases[] = {
      {whole, whole, ""},
      {whole, "", ""},  // an empty log is what a run creates where RA has none
      {whole + "more", whole + "more", ""},
      {whole.substr(0, 30), whole, "hourgate: " + board_.Path("TIMELOG.OLD") + note},
      {whole, whole.substr(0, 30), "hourgate: " + board_.Path("TIMELOG.BBS") + note},
      {whole.substr(0, 30), whole.substr(0, 30),
       "hourgate: " + board_.Path("TIMELOG.OLD") + note + "hourgate: " + board_.Path("TIMELOG.BBS") + note},
  };
  for (const Case& c : cases) {
    board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 23});
    board_.Write("TIMELOG.OLD", c.old_log);
    board_.Write("TIMELOG.BBS", c.current_log);
    const RunResult run = board_.Run(At(5, 31, 14, 5, 9));
    EXPECT_EQ(run.status, 0) << c.errors;
    EXPECT_EQ(run.errors, c.errors);
  }
}

}  // namespace
}  // namespace hg::maintenance
