// The built hgsetup.exe over a board where another program holds LIMITS.OLD, the pristine
// copy that setup replaces: setup waits for it, and when it is held too long fails as ever,
// with the hold named in its reason and nothing lost.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/held_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using hg::testing::ProgramRun;
using hg::testing::StartedProgram;
using hg::testing::TempDir;
using Names = std::vector<std::string>;

const std::string kLimits = "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n";
const std::string kLog(71, '\x01');

ProgramRun RunHgsetup(const TempDir& board) {
  const std::string answers = board.path() + "\n2\n0\n1\n0\n3\n14\n";
  return hg::testing::RunProgram({HG_HGSETUP_BINARY, {}, answers, std::nullopt, std::nullopt, {}});
}

// The holder lets go 300 ms after setup's temporary of LIMITS.OLD appears, or holds until
// setup has ended, which gives up 5 s after the first refusal.
TEST(HeldSetupFiles, SetupWaitsForAHeldLimitsOldOrFailsLosingNothing) {
  struct Case {
    bool letsGo;
    int status;
    std::string ending;  // of the output
    std::string limitsOld;
  };
  const Case cases[] = {
      {true, 0, "PLACE HOURGATE.EXE IN THE RA DIR\r\n", kLimits},
      {false, 1, "ERROR WRITING LIMITS.OLD\r\n", "as it was\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letsGo ? "let go" : "held too long");
    TempDir board;
    board.Write("LIMITS.CTL", kLimits);
    board.Write("TIMELOG.BBS", kLog);
    board.Write("LIMITS.OLD", "as it was\r\n");
    const TempDir elsewhere;
    StartedProgram holder =
        hg::testing::HoldFile(board / "LIMITS.OLD", c.letsGo ? board / ".LIMITS.OLD.hgtmp" : elsewhere / "setup ended");
    ASSERT_GE(holder.process, 0);
    const ProgramRun run = RunHgsetup(board);
    elsewhere.Write("setup ended", "");
    const ProgramRun held = hg::testing::WaitProgram(holder);
    EXPECT_EQ(held.output, "released\n") << "the holder held the file until it saw what it waited for";
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    EXPECT_EQ(board.Read("LIMITS.OLD"), c.limitsOld);
    if (c.letsGo) {
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(board.Names(), (Names{"LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "hourgate.ctl", "hourgate.lck",
                                      "timelog.old"}));
    } else {
      const std::string path = std::regex_replace(board / "LIMITS.OLD", std::regex(R"([\\.])"), R"(\$&)");
      EXPECT_TRUE(std::regex_match(run.errors, std::regex("hgsetup: " + path + R"(: .+ \(held by another program\)\r?\n)")))
          << run.errors;
      // The snapshot of TIMELOG.BBS is taken first; no control file is written.
      EXPECT_EQ(board.Names(), (Names{"LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "hourgate.lck", "timelog.old"}));
    }
    EXPECT_EQ(board.Read("LIMITS.CTL"), kLimits);
    EXPECT_EQ(board.Read("TIMELOG.BBS"), kLog);
  }
}

}  // namespace
