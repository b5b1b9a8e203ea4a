/*
 * Starts the program over a temporary board with a recording file system, a recording console and
 * a fixed clock, then compares status, console text and file operations. PrepareDue sets up a
 * board on which a run would act, so an untouched board shows that the arguments stopped the run.
 * Start can leave RA unset, which brings up the prompt for the directory with no input to answer
 * it.
 */
#include "maintenance/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "common/program_info.h"
#include "maintenance/run_driver.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using testing::At;
using testing::Board;
using Arguments = std::vector<std::string>;

struct Started {
  // Starts at a value that neither expected status, 0 or 1, can be mistaken for.
  int status = -1;
  std::string console;
  std::vector<std::string> operations;
};

// HOURGATE started with these arguments over the board, RA naming it or unset, no input.
Started Start(Board& board, const Arguments& arguments, bool with_ra) {
  // Wraps the board's file system only now, so the operations listed are those of this start and
  // not of the board's preparation.
  RecordingFileSystem fs(board.fs());
  RecordingConsole console;
  FixedClock clock(At(5, 14, 14));
  const MapEnvironment environment =
      with_ra ? testing::EnvironmentWith("RA", board.dir().path()) : MapEnvironment();
  hg::testing::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunHourgate(host, arguments);
  return {status, console.transcript(), fs.operations()};
}

std::string UsageText() {
  std::string text;
  for (std::string_view line : kUsage) text += std::string(line) + "\n";
  return text + ManualLine("hourgate") + "\n";
}

// A board due to act at 14:00 on May 14.
void PrepareDue(Board& board) {
  // The stored hour 13 differs from the clock's 14, so the hour gate lets the run act.
  board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 13, .lastHour = 13});
  board.WriteLimits({"10 60"});
}

TEST(HourgateCommandLine, HelpAndVersionTouchNoFileAndAskNothing) {
  const std::string version = VersionLine("hourgate") + "\n" + std::string(kLicenceLine) + "\n";
  // The cases with two arguments show that the first one decides: "--version" before "--help"
  // gives the version alone.
  const struct {
    Arguments arguments;
    std::string console;
  } cases[] = {{{"--help"}, UsageText()},
               {{"-h", "whatever"}, UsageText()},
               {{"--version"}, version},
               {{"--version", "--help"}, version}};
  Board board;
  PrepareDue(board);
  const testing::Snapshot before = board.Files();
  for (const auto& c : cases) {
    for (bool with_ra : {false, true}) {
      const Started run = Start(board, c.arguments, with_ra);
      EXPECT_EQ(run.status, 0) << c.arguments[0];
      EXPECT_EQ(run.console, c.console) << c.arguments[0];
      EXPECT_EQ(run.operations, std::vector<std::string>{}) << c.arguments[0];
    }
  }
  EXPECT_EQ(board.Files(), before);
}

TEST(HourgateCommandLine, OtherArgumentsAreIgnored) {
  for (const Arguments& arguments : {Arguments{"-R"}, Arguments{"node1", "--help"}, Arguments{"-help"}}) {
    // Each argument list needs a new board, because an acting run stores hour 14 and a second run
    // at that hour would be held back.
    Board board;
    PrepareDue(board);
    const Started acting = Start(board, arguments, true);
    EXPECT_EQ(acting.status, 0) << arguments[0];
    // 60 is the old time in the limits line "10 60", so finding it shows that the run got as far
    // as the rewrite.
    EXPECT_NE(acting.console.find("FROM: 60"), std::string::npos) << arguments[0] << acting.console;
    const Started asking = Start(board, arguments, false);
    EXPECT_EQ(asking.status, 1) << arguments[0];
    EXPECT_NE(asking.console.find(std::string(kRaPrompt)), std::string::npos) << arguments[0];
  }
}

TEST(HourgateUsage, NamesTheRaVariableAndTheFiles) {
  const std::string text = UsageText();
  for (const char* needed : {"Usage: hourgate", "RA environment variable", "HOURGATE.CTL", "LIMITS.OLD",
                             "LIMITS.CTL", "TIMELOG.BBS", "TIMELOG.OLD", "HOURGATE.TXT", "--version"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
  }
  // Fewer than 80 characters keeps each line from wrapping on a screen of 80 columns.
  for (std::string_view line : kUsage) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace hg::maintenance
