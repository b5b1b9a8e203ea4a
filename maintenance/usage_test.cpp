#include "maintenance/usage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/failure.h"
#include "tests/support/board_fixture.h"

namespace hg::maintenance {
namespace {

using testing::ActivityBytes;
using testing::At;
using testing::Board;
using testing::LineOf;

HourCounts CountsAt(int16_t hour, int16_t calls) {
  HourCounts counts{};
  counts[static_cast<size_t>(hour)] = calls;
  return counts;
}

TEST(DaysDivisor, CountsTheRestOfTheLastMonthWhenTheMonthHasChanged) {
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

TEST(DaysDivisor, MonthOutsideTheTableCountsAsTheLongest) {
  for (const int16_t month :
       {int16_t{0}, int16_t{13}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
    EXPECT_EQ(DaysOfMonth(month), 31) << month;
    const ControlSettings settings{.lastMonth = month, .periodIndex = 1};
    EXPECT_EQ(ComputeAdjustment({}, settings, RunClock{5, 3, 10}).daysDivisor, 33);
  }
  for (int16_t month = 1; month <= 12; ++month)
    EXPECT_EQ(DaysOfMonth(month), kDaysTable[month - 1]);
}

TEST(DaysDivisor, OfZeroFailsTheDivision) {
  const ControlSettings settings{.lastMonth = 2, .periodIndex = 29};
  EXPECT_EQ(DaysDivisor(settings, RunClock{3, 1, 10}), 0);
  EXPECT_THROW(ComputeAdjustment({}, settings, RunClock{3, 1, 10}), Failure);
}

TEST(CountsCurrentLog, OnlyADeleteSwitchAbove0LeavesTheLogOut) {
  EXPECT_TRUE(CountsCurrentLog(0));
  EXPECT_TRUE(CountsCurrentLog(-1));
  EXPECT_FALSE(CountsCurrentLog(1));
  EXPECT_FALSE(CountsCurrentLog(7));
}

TEST(ComputeAdjustment, ChangeIsStepsAwayFromAnAverageOfSix) {
  struct Case {
    int16_t range, calls, maximum, step, average, change;
  };
  const Case cases[] = {
      {0, 0, 60, 10, 0, 60},    {0, 60, 60, 10, 6, 0},     {0, 120, 60, 10, 12, -60},
      {1, 30, 48, 8, 3, 24},    {2, 80, 36, 6, 8, -12},    {3, 0, 24, 4, 0, 24},
      {4, 120, 12, 2, 12, -12}, {4, 5000, 12, 2, 12, -12},  // capped at 12
      {1, 29, 48, 8, 2, 32},                                // 29 / 10 truncates
      {1, -7, 48, 8, 0, 48},                                // -7 / 10 truncates toward zero
      {1, -25, 48, 8, -2, 64},  // no lower bound: beyond the range maximum
      {5, 120, 0, 0, 12, 0},    // range 5: no change at all
  };
  for (const Case& c : cases) {
    const ControlSettings settings{.range = c.range, .lastMonth = 5};
    const UsageMeasure measure =
        ComputeAdjustment(CountsAt(9, c.calls), settings, RunClock{5, 10, 9});
    EXPECT_EQ(measure, (UsageMeasure{c.maximum, c.step, c.calls, 10, c.average, c.change}))
        << "range " << c.range << " calls " << c.calls;
  }
}

TEST(ComputeAdjustment, HourTwentyFourHasNoCalls) {
  HourCounts counts;
  counts.fill(500);
  const UsageMeasure measure =
      ComputeAdjustment(counts, {.range = 2, .lastMonth = 5}, RunClock{5, 1, 24});
  EXPECT_EQ(measure.calls, 0);
  EXPECT_EQ(measure.change, 36);
}

TEST(GrowthWherePositive, ReplacesACountOnlyByAPositiveGrowth) {
  HourCounts snapshot{};
  HourCounts current{};
  snapshot[1] = 40, current[1] = 45;
  snapshot[2] = 40, current[2] = 40;
  snapshot[3] = 40, current[3] = 10;
  snapshot[4] = -32768, current[4] = 32767;  // wraps to -1: not a growth
  current[5] = 7;
  const HourCounts counts = GrowthWherePositive(snapshot, current);
  EXPECT_EQ(counts[1], 5);
  EXPECT_EQ(counts[2], 40);
  EXPECT_EQ(counts[3], 40);
  EXPECT_EQ(counts[4], -32768);
  EXPECT_EQ(counts[5], 7);
  EXPECT_EQ(counts[6], 0);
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

TEST_F(UsageRun, ChangeOfMonthDividesByTheDaysSinceTheLastRunsPeriod) {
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

TEST_F(UsageRun, LogNotReadWhenDeleteIsOn) {
  board_.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 23});
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_FALSE(board_.Exists("TIMELOG.BBS"));
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 3 calls per hour.");
}

TEST_F(UsageRun, GrowthOfTheLogCountsWhereThereIsAny) {
  board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 23});
  board_.Write("TIMELOG.BBS", ActivityBytes({{14, 93 + 62}}));
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 2 calls per hour.");
}

TEST_F(UsageRun, MissingLogIsCreatedAndLeavesTheSnapshotCounts) {
  board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 23});
  ASSERT_EQ(board_.Run(At(5, 31, 14, 5, 9)).status, 0);
  EXPECT_EQ(board_.Read("TIMELOG.BBS"), "");
  EXPECT_EQ(AverageLine(), "Average use at 14:05:09 last Week was 3 calls per hour.");
}

}  // namespace
}  // namespace hg::maintenance
