// Runs the built hgview program itself, with its command line, the real environment and
// clock, and its standard output and standard error kept apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"

namespace hg::preview {
namespace {

using test::ActivityBytes;
using test::Board;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts hgview with these arguments and only `ra` in its environment (none when absent),
// its output and error streams kept in files of the scratch directory.
ProgramRun RunHgview(const test::TempDir& scratch, const std::vector<std::string>& arguments,
                     std::optional<std::string> ra) {
  const std::string out_path = scratch / "stdout";
  const std::string err_path = scratch / "stderr";
  std::vector<std::string> words = {HG_HGVIEW_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string variable = "RA=" + ra.value_or("");
  char* const with_ra[] = {variable.data(), nullptr};
  char* const without_ra[] = {nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execve(HG_HGVIEW_BINARY, argv.data(), ra ? with_ra : without_ra);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return {};
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, scratch.Read("stdout"),
                    scratch.Read("stderr")};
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
  test::TempDir scratch_;
};

// The program lists an hour of the directory named by RA and changes nothing.
TEST_F(HgviewProgram, HourOfTheRaDirectory) {
  const test::Snapshot before = board_.Files();
  const ProgramRun run =
      RunHgview(scratch_, {"--month", "5", "--day", "10", "--hour", "21"}, board_.dir().path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string listing = "Hour 21       70 calls, average 7, change -8 minutes\n";
  EXPECT_TRUE(run.out.starts_with("HOURGATE in hour 21 of May 10 in " + board_.dir().path() + "\n"))
      << run.out;
  EXPECT_NE(run.out.find(listing), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with("  LIMITS.CTL  10  60 100 200 400 800 1600 \n")) << run.out;
  EXPECT_EQ(board_.Files(), before);
}

// The table of today comes from the clock.
TEST_F(HgviewProgram, TableOfToday) {
  const ProgramRun run = RunHgview(scratch_, {"--dir", board_.dir().path()}, std::nullopt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\n* "), std::string::npos) << "a run now acts: no hour is 99";
  EXPECT_NE(run.out.find(" 21      70  "), std::string::npos) << run.out;
}

// Help goes to standard output.
TEST_F(HgviewProgram, Help) {
  const ProgramRun run = RunHgview(scratch_, {"--help"}, std::nullopt);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Usage: hgview ")) << run.out;
  EXPECT_EQ(run.err, "");
}

// Faults go to standard error, with their status.
TEST_F(HgviewProgram, Faults) {
  const ProgramRun usage = RunHgview(scratch_, {"--hour", "24"}, board_.dir().path());
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err,
            "hgview: --hour: '24' is not an hour from 0 to 23\n"
            "Try 'hgview --help' for more information.\n");
  const ProgramRun missing = RunHgview(scratch_, {}, board_.Path("missing"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "hgview: " + board_.Path("missing") + "/HOURGATE.CTL: No such file or directory\n");
}

}  // namespace
}  // namespace hg::preview
