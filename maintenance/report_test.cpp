/*
 * Checks the report at two levels. The first test calls BuildReportLines directly with made-up
 * measurements and a fixed clock; the others set up a board, run the whole program in-process and
 * compare the console, HOURGATE.TXT or HOURGATE.CTL byte for byte. Any change to spacing or line
 * ends in the report therefore fails here.
 */
#include "maintenance/report.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::CrLf;

// The phrases follow the period and the change.
TEST(BuildReportLines, PeriodAndChange) {
  struct Case {
    int16_t period, average, change;
    std::string averageLine, changeLine;
  };
  // The rows cover the edges of the period as well as its named values: 0 and -7 read as a week,
  // and 4 has no phrase. The change of -32768 must print as 32768, which does not fit in int16_t,
  // so the sign cannot be dropped by negating within 16 bits.
  const Case cases[] = {
      {1, 3, 24, "Average use at 14:05:09 last Week was 3 calls per hour.",
       " 24 Min. added to Limits.ctl"},
      {0, 8, -16, "Average use at 14:05:09 last Week was 8 calls per hour.",
       " 16 Min. subtracted from Limits.ctl"},
      {2, 6, 0, "Average use at 14:05:09 the last 2 weeks was 6 calls per hour.",
       "No Change to Limits.ctl"},
      {3, 12, -48, "Average use at 14:05:09 last Month was 12 calls per hour.",
       " 48 Min. subtracted from Limits.ctl"},
      {4, 3, 24, "Average use at 14:05:09 was 3 calls per hour.", " 24 Min. added to Limits.ctl"},
      {-7, -2, 64, "Average use at 14:05:09 last Week was-2 calls per hour.",
       " 64 Min. added to Limits.ctl"},
      {1, 0, -32768, "Average use at 14:05:09 last Week was 0 calls per hour.",
       " 32768 Min. subtracted from Limits.ctl"},
  };
  for (const Case& c : cases) {
    // Minute 5 and second 9 show that both are padded to two digits, as 14:05:09.
    test::FixedClock clock(At(5, 14, 14, 5, 9));
    UsageMeasure usage;
    usage.average = c.average;
    usage.change = c.change;
    const ReportLines lines = BuildReportLines(c.period, usage, clock);
    EXPECT_EQ(lines.averageLine, c.averageLine);
    EXPECT_EQ(lines.changeLine, c.changeLine);
  }
}

// A long from-text starts on the next screen line but stays whole in the file.
TEST(ReportRun, LongFromText) {
  Board board;
  // The stored hour 13 differs from the run's hour 14, so the run acts instead of finding the hour
  // done.
  board.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 13});
  board.Write("TIMELOG.OLD", ActivityBytes({{14, 6 * 14}}));  // average 6: no change
  std::vector<std::string> lines;
  std::string times;
  for (int level = 0; level < 20; ++level) {
    // Levels 0 to 19 get the times 100 to 119. Each adds a space and three digits to the expected
    // text, so 20 levels make 80 characters, or 85 with "FROM:" in front.
    lines.push_back(std::to_string(level) + " " + std::to_string(100 + level));
    times.append(" ").append(std::to_string(100 + level));
  }
  ASSERT_EQ(times.size(), 80u);
  board.WriteLimits(lines);

  const test::RunResult run = board.Run(At(5, 14, 14, 5, 9));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, std::string(test::RecordingConsole::kClearText) +
                             "Standard Hourly Maintenence\n"
                             "\n"
                             "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\n"
                             "\n"
                             "Average use at 14:05:09 last Week was 6 calls per hour.\n"
                             "\n"
                             "No Change to Limits.ctl Using Range 48 \n"
                             "\n"
                             "FROM:\n" +
                             times + "\n  TO:\n" + times + "\n\n");
  // The file has no status line and no empty line before the banner, and its lines end in CR LF.
  // FROM and TO match because the change is 0.
  EXPECT_EQ(
      board.Read("HOURGATE.TXT"),
      CrLf({"HOURGATE.EXE VER 4 ... (c) the HOURGATE developers", "",
            "Average use at 14:05:09 last Week was 6 calls per hour.", "",
            "No Change to Limits.ctl Using Range 48 ", "", "FROM:" + times, "  TO:" + times, ""}));
}

// The switches are saved exactly as loaded.
TEST(ReportRun, SavedSwitches) {
  Board board;
  board.WriteControl({.period = 2,
                      .range = 4,
                      .kbyteSwitch = 2,
                      .deleteSwitch = -1,
                      .lastMonth = 4,
                      .lastDay = 30,
                      .lastHour = 9,
                      .periodIndex = 0});
  board.WriteLimits({"10 60"});
  ASSERT_EQ(board.Run(At(5, 2, 10)).status, 0);
  // Only the last four values move: month 4 to 5, day 30 to 2, hour 9 to 10 and period index 0 to
  // 1. The switches 2 and -1 are not reduced to 0 or 1, and the minus sign takes the place of the
  // leading space.
  EXPECT_EQ(board.Read("HOURGATE.CTL"),
            " 2 \r\n 4 \r\n 2 \r\n-1 \r\n 5 \r\n 2 \r\n 10 \r\n 1 \r\n");
}

}  // namespace
}  // namespace hg::maintenance
