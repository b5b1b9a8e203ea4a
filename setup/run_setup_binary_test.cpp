// Runs the built hgsetup with its answers on a pipe, as a sysop's script does.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

struct Finished {
  std::string output;
  int status = -1;
};

// Starts the program with `input` on its standard input and collects its standard output.
Finished RunWithInput(const char* program, const std::string& input) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return {};
  // A program that ends without reading its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  // The answers are far smaller than a pipe's buffer, so writing them first cannot block.
  const ssize_t written = write(to_child[1], input.data(), input.size());
  close(to_child[1]);
  Finished finished;
  char buffer[4096];
  for (ssize_t n; (n = read(from_child[0], buffer, sizeof buffer)) > 0;) {
    finished.output.append(buffer, static_cast<size_t>(n));
  }
  close(from_child[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const bool fed = written == static_cast<ssize_t>(input.size());
  if (fed && WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  return finished;
}

// The screens on a pipe: no clearing, every answer echoed after its prompt.
std::string ScreensUntilDay(const std::string& directory) {
  const std::string option15(15, ' ');
  const std::string option13(13, ' ');
  return "HOURGATE CONFIG VER 2   (c) the HOURGATE developers\n\n"
         "ENTER THE PATH TO RA  (C:\\RA) : " +
         directory +
         "\n"
         "HOURGATE Will Update Its References and Re-start\n"
         "a New Timelog.bbs With the Period You Select.\n\n" +
         option15 + "1 = WEEKLY UPDATES\n" + option15 + "2 = BI-WEEKLY UPDATE\n" + option15 +
         "3 = MONTHLY UPDATE\n"
         "SELECT 1, 2, or 3 : 2\n"
         "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" +
         option13 + "0 = 60 MIN in 10 min steps\n" + option13 + "1 = 48 MIN in 8 min steps\n" + option13 +
         "2 = 36 MIN in 6 min steps\n" + option13 + "3 = 24 MIN in 4 min steps\n" + option13 +
         "4 = 12 MIN in 2 min steps\n"
         "SELECT 0, 1, 2, 3, or 4 : 7\n"
         "ERROR! ... MUST BE 0, 1, 2, 3, 4\n"
         "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" +
         option13 + "0 = 60 MIN in 10 min steps\n" + option13 + "1 = 48 MIN in 8 min steps\n" + option13 +
         "2 = 36 MIN in 6 min steps\n" + option13 + "3 = 24 MIN in 4 min steps\n" + option13 +
         "4 = 12 MIN in 2 min steps\n"
         "SELECT 0, 1, 2, 3, or 4 : 0\n"
         "You May Keep Your Original K-BYTES IN LIMITS.CTL\n"
         "or Automatically Set The Max K-BYTES That Each Sec\n"
         "Levels' Time and Baud Rate will Allow\n" +
         option13 + "0 = Skip Auto K-BYTES\n" + option13 +
         "1 = Adjust K-BYTES Each Logon\n"
         "SELECT 0, or 1 : 1\n"
         "If you Wish a More Realistic Timelog Graph\n"
         "HOURGATE will Delete The Old Timelog.bbs Each Period\n" +
         option13 + "0 = Do Not Delete Timelog.bbs\n" + option13 +
         "1 = YES DELETE! TIMELOG.BBS EACH PERIOD\n"
         "SELECT 0, or 1 :0\n"
         "ENTER TODAYS MONTH 1 - 12 : 3\n"
         "ENTER TODAYS DATE 1 - 31 : ";
}

std::string Answers(const std::string& directory) { return directory + "\n2\n7\n0\n1\n0\n3\n14\n"; }

TEST(HgsetupBinaryTest, PipedAnswersSetUpABoard) {
  hg::testing::TempDir dir;
  dir.Write("LIMITS.CTL", "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200");
  dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
  const Finished finished = RunWithInput(HG_HGSETUP_BINARY, Answers(dir.path()));

  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.output, ScreensUntilDay(dir.path()) +
                                 "14\n"
                                 " *** HOURGATE CONFIG COMPLETE ***\n"
                                 "\n"
                                 "Add The Cmd. HOURGATE Just Before ..RA.. \n"
                                 "Line in Your BBS Batch File. **NOT! ..RA -R..  LINE**\n"
                                 "\n"
                                 "PLACE HOURGATE.EXE IN THE RA DIR\n");
  EXPECT_EQ(dir.Names(), (Names{"LIMITS.CTL", "TIMELOG.BBS", "hourgate.ctl", "limits.old", "timelog.old"}));
  EXPECT_EQ(dir.Read("hourgate.ctl"), " 2 \r\n 0 \r\n 1 \r\n 0 \r\n 3 \r\n 14 \r\n 0 \r\n 0 \r\n");
  EXPECT_EQ(dir.Read("limits.old"), "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n");
  EXPECT_EQ(dir.Read("timelog.old"), std::string(71, '\x01'));
}

TEST(HgsetupBinaryTest, UnfinishedSetupEndsWithStatusOne) {
  struct Case {
    const char* name;
    bool withLimitsCtl;
    bool allAnswers;
    std::string ending;  // what follows the day prompt
    Names names;
  };
  const Case cases[] = {
      {"input ends", true, false, "\nHGSETUP: input ended before setup was complete\n", {"LIMITS.CTL"}},
      {"no LIMITS.CTL", false, true, "14\nERROR OPENING LIMITS.CTL\n", {"timelog.bbs", "timelog.old"}},
  };
  for (const Case& c : cases) {
    hg::testing::TempDir dir;
    if (c.withLimitsCtl) dir.Write("LIMITS.CTL", "10 30\r\n");
    std::string input = Answers(dir.path());
    if (!c.allAnswers) input.erase(input.size() - 3);  // without the day
    const Finished finished = RunWithInput(HG_HGSETUP_BINARY, input);

    EXPECT_EQ(finished.status, 1) << c.name;
    EXPECT_EQ(finished.output, ScreensUntilDay(dir.path()) + c.ending) << c.name;
    EXPECT_EQ(dir.Names(), c.names) << c.name;
  }
}

}  // namespace
