// Runs the built hourgate program itself, with the real clock, environment and standard
// streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "maintenance/board_fixture.h"

namespace hg::maintenance {
namespace {

using testing::ActivityBytes;
using testing::Board;
using testing::CrLf;

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Starts hourgate with only `ra` in its environment (none when absent), `input` as its
// standard input and its standard output kept in a file of the scratch directory.
ProgramRun RunHourgate(const hg::testing::TempDir& scratch, std::optional<std::string> ra,
                       const std::string& input) {
  scratch.Write("stdin", input);
  const std::string in_path = scratch / "stdin";
  const std::string out_path = scratch / "stdout";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    std::string variable = "RA=" + ra.value_or("");
    char* const argv[] = {const_cast<char*>(HG_HOURGATE_BINARY), nullptr};
    char* const with_ra[] = {variable.data(), nullptr};
    char* const without_ra[] = {nullptr};
    execve(HG_HOURGATE_BINARY, argv, ra ? with_ra : without_ra);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, scratch.Read("stdout")};
}

// A board that every real hour finds acting: no clock hour is 99. A change of month is
// certain too (no clock month is 13), so the days divisor counts 31 days for the unknown
// month; with no calls at all the average is 0 whatever the divisor.
class HourgateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteControl({.period = 3, .range = 1, .lastMonth = 13, .lastHour = 99});
    board_.WriteLimits({"10 60 100 200 400 800 1600"});
    board_.Write("TIMELOG.BBS", ActivityBytes({}, "bbs      "));
  }

  static std::string Report() {
    return "New Period \\.\\. Update TIMELOG\\.BBS\n"
           "\n"
           "HOURGATE\\.EXE VER 4 \\.\\.\\. \\(c\\) the HOURGATE developers\n"
           "\n"
           "Average use at [0-2][0-9]:[0-5][0-9]:[0-6][0-9] last Month was 0 calls per hour\\.\n"
           "\n"
           " 48 Min\\. added to Limits\\.ctl Using Range 48 \n"
           "\n"
           "FROM: 60\n"
           "  TO: 108\n"
           "\n";
  }

  Board board_;
  hg::testing::TempDir scratch_;
};

TEST_F(HourgateProgram, ActsOnTheDirectoryNamedByRa) {
  const ProgramRun run = RunHourgate(scratch_, board_.dir().path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(run.output, std::regex(Report()))) << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
  EXPECT_EQ(board_.Read("TIMELOG.OLD"), ActivityBytes({}, "bbs      "));
}

TEST_F(HourgateProgram, AsksForTheDirectoryOnStandardInput) {
  const std::string directory = board_.dir().path();
  const std::string answer = directory.substr(0, directory.size() - 1);  // without its separator
  const ProgramRun run = RunHourgate(scratch_, std::nullopt, answer + "\n");
  EXPECT_EQ(run.status, 0);
  const std::string asked = "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA " + answer + "\n";
  ASSERT_EQ(run.output.substr(0, asked.size()), asked);
  EXPECT_TRUE(std::regex_match(run.output.substr(asked.size()), std::regex(Report())))
      << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
}

TEST_F(HourgateProgram, EndedInputAtThePromptEndsWithStatusOne) {
  const ProgramRun run = RunHourgate(scratch_, "", "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA \n"
            "HOURGATE: input ended before the RA directory was given\n");
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10 60 100 200 400 800 1600"}));
}

TEST_F(HourgateProgram, FailureShowsItsStageMessageAndEndsWithStatusOne) {
  const ProgramRun run = RunHourgate(scratch_, board_.Path("missing"), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "ERROR OPENING HOURGATE.CTL\n");
}

}  // namespace
}  // namespace hg::maintenance
