// Runs the built hgview program itself, with its command line, the real environment and
// clock, and its standard output and standard error kept apart.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/program_run.h"

namespace hg::preview {
namespace {

using test::ActivityBytes;
using test::Board;
using test::ProgramRun;

// Starts hgview with these arguments and only `ra` in its environment (none when absent).
ProgramRun RunHgview(const std::vector<std::string>& arguments, std::optional<std::string> ra) {
  std::vector<std::string> environment;
  if (ra) environment.push_back("RA=" + *ra);
  return test::RunProgram({HG_HGVIEW_BINARY, environment, std::nullopt, std::nullopt, std::nullopt, arguments});
}

class HgviewProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteControl({.period = 3, .range = 1, .lastMonth = 5, .lastHour = 99});
    board_.WriteLimits({"10 60 100 200 400 800 1600"});
    board_.Write("TIMELOG.OLD", ActivityBytes({{21, 10}}));
    board_.Write("TIMELOG.BBS", ActivityBytes({{21, 80}}));
  }

  Board board_;
};

// The program lists an hour of the directory named by RA and changes nothing.
TEST_F(HgviewProgram, HourOfTheRaDirectory) {
  const test::Snapshot before = board_.Files();
  const ProgramRun run =
      RunHgview({"--month", "5", "--day", "10", "--hour", "21"}, board_.dir().path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string listing = "Hour 21       70 calls, average 7, change -8 minutes\n";
  EXPECT_TRUE(run.output.starts_with("HOURGATE in hour 21 of May 10 in " + board_.dir().path() + "\n"))
      << run.output;
  EXPECT_NE(run.output.find(listing), std::string::npos) << run.output;
  EXPECT_TRUE(run.output.ends_with("  LIMITS.CTL  10  60 100 200 400 800 1600 \n")) << run.output;
  EXPECT_EQ(board_.Files(), before);
}

// The table of today comes from the clock; the board's last run was in this month, so
// that no new period begins today.
TEST_F(HgviewProgram, TableOfToday) {
  const std::time_t now = std::time(nullptr);
  const auto month = static_cast<int16_t>(std::localtime(&now)->tm_mon + 1);
  board_.WriteControl({.period = 3, .range = 1, .lastMonth = month, .lastHour = 99});
  const ProgramRun run = RunHgview({"--dir", board_.dir().path()}, std::nullopt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("\n* "), std::string::npos) << "a run now acts: no hour is 99";
  EXPECT_NE(run.output.find(" 21      70  "), std::string::npos) << run.output;
}

// Help goes to standard output.
TEST_F(HgviewProgram, Help) {
  const ProgramRun run = RunHgview({"--help"}, std::nullopt);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("Usage: hgview ")) << run.output;
  EXPECT_EQ(run.errors, "");
}

// Faults go to standard error, with their status.
TEST_F(HgviewProgram, Faults) {
  const ProgramRun usage = RunHgview({"--hour", "24"}, board_.dir().path());
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.output, "");
  EXPECT_EQ(usage.errors,
            "hgview: --hour: '24' is not an hour from 0 to 23\n"
            "Try 'hgview --help' for more information.\n");
  const ProgramRun missing = RunHgview({}, board_.Path("missing"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors,
            "hgview: " + board_.Path("missing") + "/: No such file or directory\n");
}

}  // namespace
}  // namespace hg::preview
