// A board set up by HGSETUP and then run by HOURGATE, both in-process: what setup leaves is
// what the maintenance run reads, whatever line ends the sysop's LIMITS.CTL has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "setup/run_setup.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::setup {
namespace {

using maintenance::testing::At;
using maintenance::testing::Board;
using maintenance::testing::CrLf;

const std::vector<std::string> kLevels = {
    "10 30 100 200 400 800 1600", "20 45 200 400 800 1600 3200", "30 60 300 600 1200 2400 4800",
    "40 75 400 800 1600 3200 6400", "50 90 500 1000 2000 4000 8000",
    "60 120 600 1200 2400 4800 9600", "70 180 700 1400 2800 5600 11200"};

std::string WithLineEnd(const std::vector<std::string>& lines, const std::string& end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// Setup answered weekly, range 1, K-bytes kept, log kept, May 14; then a run at 14:05 that
// finds no calls and adds the whole range, 48 minutes, to every level.
void SetUpAndRun(Board& board, const std::string& limits_ctl) {
  board.Write("LIMITS.CTL", limits_ctl);
  RecordingConsole console({board.dir().path(), "1", "1", "0", "0", "5", "14"});
  FixedClock clock(LocalTime{});
  const MapEnvironment environment;
  hg::testing::RecordingIdentity identity;
  Host host{board.fs(), console, clock, environment, identity};
  ASSERT_EQ(RunSetup(host), 0) << console.transcript();
  ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
}

TEST(SetupThenMaintenance, LineFeedOnlyLimitsAreCopiedAndRewrittenLineByLine) {
  const std::string rewritten = CrLf({"10  78 100 200 400 800 1600 ", "20  93 200 400 800 1600 3200 ",
                                      "30  108 300 600 1200 2400 4800 ", "40  123 400 800 1600 3200 6400 ",
                                      "50  138 500 1000 2000 4000 8000 ", "60  168 600 1200 2400 4800 9600 ",
                                      "70  228 700 1400 2800 5600 11200 "});
  Board crlf;
  SetUpAndRun(crlf, WithLineEnd(kLevels, "\r\n"));
  Board lf;
  SetUpAndRun(lf, WithLineEnd(kLevels, "\n"));

  EXPECT_EQ(lf.Read("limits.old"), CrLf(kLevels));
  EXPECT_EQ(lf.Read("LIMITS.CTL"), rewritten);
  EXPECT_EQ(lf.Files(), crlf.Files());
}

}  // namespace
}  // namespace hg::setup
