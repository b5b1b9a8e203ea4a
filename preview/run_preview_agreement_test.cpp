// hgview against HOURGATE itself: over copies of one board, the LIMITS.CTL that hgview
// --hour H shows is, byte for byte, the one that a HOURGATE run in that hour writes, and
// every time of hgview --levels is the one that such a run writes for that line, for each of
// several settings and days. On a day that begins a new period the run in hour H comes after
// the day's run that rolls the period over, as hgview takes the day's runs to come.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/limits.h"
#include "preview/listing.h"
#include "tests/support/board_fixture.h"
#include "tests/support/preview_fixture.h"

namespace hg::preview {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::LineOf;
using test::RunView;
using test::ShownLimitsCtl;
using test::ViewRun;

struct Setting {
  std::string name;
  ControlSettings control;
  std::vector<std::string> limits;
  std::vector<std::string> missing{};          // activity logs the board lacks
  std::vector<size_t> levels{0, 1, 2, 3, 4, 5};  // the lines of `limits` that are levels
};

const std::vector<std::string> kLimits = {
    "10 30 100 200 400 800 1600",   "20 45 150 300 600 1200 2400",
    "50 60 250 500 1000 2000 4000", "100 90",
    "200 80 1 2 3 4 5 6 7 8",       "  255   120  x"};

const Setting kSettings[] = {
    // A new period is due on May 14: the run rolls the log over after counting.
    {"WeeklyNewPeriod",
     {.period = 1, .range = 1, .lastMonth = 5, .lastDay = 14, .lastHour = 10, .periodIndex = 1},
     kLimits},
    {"BiWeeklyKbytesDeleteOn",
     {.period = 2, .range = 0, .kbyteSwitch = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 2},
     kLimits},
    {"MonthlyAfterAprilDeleteNegative",
     {.period = 3,
      .range = 3,
      .kbyteSwitch = 1,
      .deleteSwitch = -1,
      .lastMonth = 4,
      .lastHour = 23},
     kLimits},
    {"PeriodFourAfterDecember",
     {.period = 4, .range = 4, .lastMonth = 12, .lastHour = 99, .periodIndex = 3},
     kLimits},
    // Blank lines and lines left as written, which the floor rule passes over, and tabs
    // between the words.
    {"BlankLinesAndTabs",
     {.period = 1, .range = 2, .kbyteSwitch = 1, .lastMonth = 5, .lastHour = 99},
     {"", "; limits", "10\t30\t100", " \t", "20 45", "", "25 3O 1", "30\t\t60 x", "40", ""},
     {},
     {2, 4, 7}},
    {"NoTimelogBbs",
     {.period = 1, .range = 1, .lastMonth = 5, .lastHour = 9},
     kLimits,
     {"TIMELOG.BBS"}},
    {"NoTimelogOldNewPeriod",
     {.period = 3, .range = 2, .kbyteSwitch = 1, .lastMonth = 4, .lastHour = 14},
     kLimits,
     {"TIMELOG.OLD"}},
    // Every day but in May begins a month, TIMELOG.BBS deleted at the roll-over.
    {"MonthlyDeleteOn",
     {.period = 3, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastDay = 31, .lastHour = 0},
     kLimits},
    {"WeeklyFromHourZero",
     {.period = 1, .range = 0, .lastMonth = 5, .lastDay = 31, .lastHour = 23, .periodIndex = 0},
     kLimits},
};

struct Moment {
  int month, day, hour;
};

const Moment kMoments[] = {{5, 14, 0}, {5, 14, 9}, {5, 14, 10}, {5, 14, 14}, {5, 14, 20}, {5, 31, 23},
                           {6, 3, 14}, {6, 3, 2},  {2, 29, 20}, {6, 1, 0},   {6, 1, 1},   {6, 1, 21}};

void Prepare(Board& board, const Setting& setting) {
  board.WriteControl(setting.control);
  board.WriteLimits(setting.limits);
  board.Write("TIMELOG.OLD", ActivityBytes({{0, 2}, {9, 10}, {14, 40}, {20, 120}, {23, 5}}));
  board.Write("TIMELOG.BBS", ActivityBytes({{0, 30}, {9, 10}, {14, 200}, {20, 100}, {23, 60}}));
  for (const std::string& name : setting.missing) std::filesystem::remove(board.Path(name));
}

// The hour of HOURGATE's first acting run of the day from hour 0, when that run begins a
// new period.
std::optional<int> RollOverHour(const Setting& setting, int month, int day) {
  for (int hour = 0; hour < 24; ++hour) {
    Board probe;
    Prepare(probe, setting);
    const test::RunResult run = probe.Run(At(month, day, hour, 5));
    EXPECT_EQ(run.status, 0) << run.console;
    if (run.console.find("Nothing to do") != std::string::npos) continue;
    if (run.console.find("New Period") == std::string::npos) return std::nullopt;
    return hour;
  }
  return std::nullopt;
}

// The LIMITS.CTL that a run at `moment` writes, after the run in hour `roll` when that
// comes before it on the day.
std::string LimitsWritten(const Setting& setting, const Moment& moment, std::optional<int> roll) {
  Board board;
  Prepare(board, setting);
  if (roll && *roll < moment.hour) {
    EXPECT_EQ(board.Run(At(moment.month, moment.day, *roll, 5)).status, 0);
  }
  EXPECT_EQ(board.Run(At(moment.month, moment.day, moment.hour, 30)).status, 0);
  return board.Read("LIMITS.CTL");
}

// The cells of each hour's row of a levels table, across all its blocks.
std::map<int, std::vector<std::string>> LevelCells(const std::string& listing) {
  std::map<int, std::vector<std::string>> cells;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    // A row: its mark, then the hour right-aligned in three columns.
    if (line.size() < 4 || line.find_first_of(" *=") != 0) continue;
    const std::string hour_field = line.substr(1, 3);
    if (hour_field.back() == ' ' ||
        hour_field.find_first_not_of(" 0123456789") != std::string::npos) {
      continue;
    }
    // Then a cell of kLevelWidth columns per level of LIMITS.OLD, the time right-aligned in
    // it.
    const int hour = std::stoi(hour_field);
    for (size_t at = 4; at < line.size(); at += kLevelWidth) {
      const std::string cell = line.substr(at, kLevelWidth);
      const size_t start = cell.find_first_not_of(' ');
      cells[hour].push_back(start == std::string::npos ? "" : cell.substr(start));
    }
  }
  return cells;
}

// An hour's listing is the LIMITS.CTL that a run in that hour writes: today's after the
// runs from this hour, another day's after the runs from hour 0.
TEST(AgreementWithHourgate, HourListing) {
  for (const Setting& setting : kSettings) {
    for (const Moment& moment : kMoments) {
      SCOPED_TRACE(setting.name + " on " + std::to_string(moment.month) + "-" +
                   std::to_string(moment.day) + " at hour " + std::to_string(moment.hour));
      Board board;
      Prepare(board, setting);
      const LocalTime at = At(moment.month, moment.day, moment.hour, 5, 9);
      const std::string hour = std::to_string(moment.hour);
      const ViewRun today = RunView(board, {"--hour", hour}, at);
      const ViewRun named = RunView(board,
                                    {"--month", std::to_string(moment.month), "--day",
                                     std::to_string(moment.day), "--hour", hour},
                                    At(1, 1, 0));
      ASSERT_EQ(today.status, 0) << today.err;
      ASSERT_EQ(named.status, 0) << named.err;

      const std::string before = board.Read("LIMITS.CTL");
      ASSERT_EQ(board.Run(at).status, 0);
      const bool same_hour = setting.control.lastHour == moment.hour;
      EXPECT_EQ(today.out.find(" does nothing: ") != std::string::npos, same_hour) << today.out;
      if (same_hour) {
        EXPECT_EQ(board.Read("LIMITS.CTL"), before);
      } else {
        EXPECT_EQ(ShownLimitsCtl(today.out), board.Read("LIMITS.CTL")) << today.out;
      }
      const std::optional<int> roll = RollOverHour(setting, moment.month, moment.day);
      if (roll && *roll < moment.hour) {
        EXPECT_EQ(ShownLimitsCtl(named.out), LimitsWritten(setting, moment, roll)) << named.out;
      } else {
        EXPECT_EQ(named.out, today.out) << "the day named and the same day as today differ";
      }
    }
  }
}

// Every time of the levels table is the one a run in that hour writes.
TEST(AgreementWithHourgate, LevelsTable) {
  const Moment days[] = {{5, 14, 0}, {5, 31, 0}, {6, 3, 0}, {2, 29, 0}, {6, 1, 0}};
  for (const Setting& setting : kSettings) {
    for (const Moment& day : days) {
      SCOPED_TRACE(setting.name + " on " + std::to_string(day.month) + "-" +
                   std::to_string(day.day));
      Board board;
      Prepare(board, setting);
      const ViewRun view = RunView(
          board,
          {"--levels", "--month", std::to_string(day.month), "--day", std::to_string(day.day)},
          At(1, 1, 0));
      ASSERT_EQ(view.status, 0) << view.err;
      const std::map<int, std::vector<std::string>> cells = LevelCells(view.out);
      ASSERT_EQ(cells.size(), 24u) << view.out;
      const std::vector<size_t>& levels = setting.levels;
      const std::optional<int> roll = RollOverHour(setting, day.month, day.day);
      const std::string before = board.Read("LIMITS.CTL");
      for (const auto& [hour, row] : cells) {
        ASSERT_EQ(row.size(), levels.size()) << "hour " << hour;
        const std::string written = LimitsWritten(setting, {day.month, day.day, hour}, roll);
        if (hour == setting.control.lastHour && !(roll && *roll < hour)) {
          EXPECT_EQ(written, before);
          EXPECT_EQ(row, std::vector<std::string>(row.size(), "-"));
          continue;
        }
        for (size_t k = 0; k < row.size(); ++k) {
          EXPECT_EQ(row[k], SplitWords(LineOf(written, levels[k]))[1])
              << "hour " << hour << ", line " << levels[k] + 1;
        }
      }
      // The heading names the hour of the roll-over exactly when HOURGATE's runs roll over.
      const std::string heading = roll ? "New period    begins with the run in hour " + std::to_string(*roll) + ":\n"
                                       : "New period    not on this day\n";
      EXPECT_NE(view.out.find(heading), std::string::npos) << view.out;
    }
  }
}

}  // namespace
}  // namespace hg::preview
