#include "maintenance/period.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/console.h"
#include "tests/support/board_fixture.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::ControlBytes;
using test::LineOf;
using test::RunResult;

std::string StatusLineOf(const RunResult& run) {
  return run.console.substr(test::kClear.size(), run.console.find('\n') - test::kClear.size());
}

struct PeriodRun {
  LocalTime at;
  bool newPeriod;
  int16_t savedIndex;
};

// Runs one acting run after another over one directory, each in an hour of its own and with
// a TIMELOG.BBS of its own, and checks for each whether it began a period and what it saved.
void RunSequence(const ControlSettings& setup, const std::vector<PeriodRun>& runs) {
  Board board;
  board.WriteControl(setup);
  board.WriteLimits({"10 60"});
  board.Write("TIMELOG.OLD", ActivityBytes({}, "setup    "));
  for (size_t i = 0; i < runs.size(); ++i) {
    const PeriodRun& expected = runs[i];
    SCOPED_TRACE("run " + std::to_string(i + 1));
    const std::string log = ActivityBytes({}, "run " + std::to_string(i + 1) + "    ");
    board.Write("TIMELOG.BBS", log);
    const std::string snapshot = board.Read("TIMELOG.OLD");
    LocalTime at = expected.at;
    at.hour = static_cast<int>(i % 23) + 1;
    const RunResult run = board.Run(at);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(StatusLineOf(run), expected.newPeriod ? "New Period .. Update TIMELOG.BBS"
                                                    : "Standard Hourly Maintenence");
    EXPECT_EQ(board.Read("TIMELOG.OLD"), expected.newPeriod ? log : snapshot);
    EXPECT_EQ(board.Read("TIMELOG.BBS"), log);
    ControlSettings saved = setup;
    saved.lastMonth = static_cast<int16_t>(at.month);
    saved.lastDay = static_cast<int16_t>(at.day);
    saved.lastHour = static_cast<int16_t>(at.hour);
    saved.periodIndex = expected.savedIndex;
    EXPECT_EQ(board.Read("HOURGATE.CTL"), ControlBytes(saved));
  }
}

TEST(PeriodSequence, Weekly) {
  RunSequence({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 1}, {{At(5, 3, 0), true, 1},
                                                                        {At(5, 5, 0), false, 1},
                                                                        {At(5, 8, 0), true, 2},
                                                                        {At(5, 12, 0), false, 2},
                                                                        {At(5, 25, 0), false, 0},
                                                                        {At(5, 30, 0), false, 0},
                                                                        {At(6, 1, 0), true, 1}});
}

// A weekly first run later in the month waits for the named week.
TEST(PeriodSequence, WeeklyFirstRunLateInAMonth) {
  RunSequence({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 1},
              {{At(5, 10, 0), false, 2}, {At(5, 16, 0), true, 3}});
}

TEST(PeriodSequence, BiWeekly) {
  RunSequence({.period = 2, .range = 1, .lastMonth = 5, .lastDay = 1, .periodIndex = 1},
              {{At(5, 10, 0), false, 1},
               {At(5, 16, 0), true, 0},
               {At(5, 28, 0), false, 0},
               {At(6, 2, 0), true, 1}});
}

// A monthly period begins at any change of month.
TEST(PeriodSequence, Monthly) {
  RunSequence({.period = 3, .range = 1, .lastMonth = 5, .lastDay = 1},
              {{At(5, 10, 0), false, 0},
               {At(6, 10, 0), true, 0},
               {At(5, 11, 0), true, 0},  // clock set back
               {At(12, 1, 0), true, 0},
               {At(1, 2, 0), true, 0},
               {At(1, 3, 0), false, 0}});
}

// Other period values follow the weekly rules.
TEST(PeriodSequence, OtherPeriodValues) {
  for (const int16_t period : {int16_t{0}, int16_t{4}, int16_t{255}}) {
    SCOPED_TRACE(period);
    RunSequence({.period = period, .range = 1, .lastMonth = 5, .lastDay = 1, .periodIndex = 1},
                {{At(5, 8, 0), true, 2}, {At(5, 31, 0), false, 0}});
  }
}

// The status line deletes the log for every delete switch but 0.
TEST(RollOverStatus, DeleteSwitches) {
  EXPECT_EQ(RollOverStatus(0), kUpdateStatus);
  for (const int16_t delete_switch : {int16_t{1}, int16_t{-1}, int16_t{7}}) {
    EXPECT_EQ(RollOverStatus(delete_switch), kDeleteStatus) << delete_switch;
  }
}

class RollOver : public ::testing::Test {
 protected:
  // Day 14 is in the second week: index 1 is due.
  void Prepare(int16_t delete_switch) {
    board_.WriteControl({.period = 1,
                         .range = 1,
                         .deleteSwitch = delete_switch,
                         .lastMonth = 5,
                         .lastDay = 13,
                         .lastHour = 13,
                         .periodIndex = 1});
    board_.WriteLimits({"10 60"});
    board_.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      "));
    board_.Write("TIMELOG.BBS", ActivityBytes({{14, 38}}, "bbs      "));
  }

  RunResult Run() { return board_.Run(At(5, 14, 14, 5, 9)); }

  Board board_;
};

// TIMELOG.BBS is kept when delete is off.
TEST_F(RollOver, DeleteOff) {
  Prepare(0);
  const RunResult run = Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(StatusLineOf(run), "New Period .. Update TIMELOG.BBS");
  EXPECT_EQ(board_.Read("TIMELOG.OLD"), ActivityBytes({{14, 38}}, "bbs      "));
  EXPECT_EQ(board_.Read("TIMELOG.BBS"), ActivityBytes({{14, 38}}, "bbs      "));
  // The measure of the run that begins a period still uses the snapshot before it.
  EXPECT_EQ(LineOf(board_.Read("HOURGATE.TXT"), 2),
            "Average use at 14:05:09 last Week was 2 calls per hour.");
}

// TIMELOG.BBS is deleted for any delete switch but 0.
TEST_F(RollOver, DeleteOn) {
  struct Case {
    int16_t deleteSwitch;
    int16_t average;  // above 0 the log is not read: the old snapshot's 10 calls alone
  };
  for (const Case c : {Case{1, 0}, Case{-1, 2}, Case{7, 0}}) {
    SCOPED_TRACE(c.deleteSwitch);
    Prepare(c.deleteSwitch);
    const RunResult run = Run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(StatusLineOf(run), "New Period .. Copy and Delete TIMELOG.BBS");
    EXPECT_EQ(board_.Read("TIMELOG.OLD"), ActivityBytes({{14, 38}}, "bbs      "));
    EXPECT_FALSE(board_.Exists("TIMELOG.BBS"));
    EXPECT_EQ(
        LineOf(board_.Read("HOURGATE.TXT"), 2),
        "Average use at 14:05:09 last Week was " + std::to_string(c.average) + " calls per hour.");
  }
}

// A missing TIMELOG.BBS is created empty and copied as zeros.
TEST_F(RollOver, MissingTimelog) {
  for (const int16_t delete_switch : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(delete_switch);
    Prepare(delete_switch);
    std::filesystem::remove(board_.Path("TIMELOG.BBS"));
    EXPECT_EQ(Run().status, 0);
    EXPECT_EQ(board_.Read("TIMELOG.OLD"), std::string(71, '\0'));
    if (delete_switch == 0) {
      EXPECT_EQ(board_.Read("TIMELOG.BBS"), "");
    } else {
      EXPECT_FALSE(board_.Exists("TIMELOG.BBS"));
    }
  }
}

// Only the first record of a longer snapshot changes.
TEST_F(RollOver, LongerSnapshot) {
  Prepare(0);
  const std::string tail(129, 'x');
  board_.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      ") + tail);
  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(board_.Read("TIMELOG.OLD"), ActivityBytes({{14, 38}}, "bbs      ") + tail);
}

}  // namespace
}  // namespace hg::maintenance
