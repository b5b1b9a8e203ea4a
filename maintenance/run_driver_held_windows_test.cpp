// The built hourgate.exe on a board where another program holds a file the run has to
// replace or delete: the run waits for it, and when it is held too long fails as ever, with
// the hold named in its reason and nothing lost.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/held_file.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::Board;
using test::ChangedFiles;
using test::ProgramRun;
using test::Snapshot;
using test::StartedProgram;
using Names = std::vector<std::string>;

const std::string kLog = ActivityBytes({}, "bbs      ");

// Every hour finds this board acting in a new period: no clock month is 13.
void WriteBoard(Board& board, int16_t delete_switch) {
  board.WriteControl(test::DueAtAnyHour(delete_switch));
  board.WriteLimits({"10 60 100 200 400 800 1600"});
  board.Write("TIMELOG.BBS", kLog);
}

ProgramRun RunHourgate(const Board& board) {
  return test::RunProgram({HG_HOURGATE_BINARY, {"RA=" + board.dir().path()}, std::nullopt, std::nullopt,
                           std::nullopt, {}});
}

struct Case {
  const char* held;
  int16_t deleteSwitch;
  const char* message;  // the stage message of a hold past the patience
};

// LIMITS.CTL is replaced at the end of the rewrite; TIMELOG.BBS is deleted at a new period
// right after the period is stored.
const Case kCases[] = {
    {"LIMITS.CTL", 0, "ERROR WRITING LIMITS.CTL"},
    {"TIMELOG.BBS", 1, "ERROR WRITING TIMELOG.OLD"},
};

// The run waits for a held file and then acts.
// The holder lets go 300 ms after the run's temporary of the file appears, or for
// TIMELOG.BBS after HOURGATE.CTL changed.
TEST(HeldBoardFiles, LetGo) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.held);
    Board board;
    WriteBoard(board, c.deleteSwitch);
    const bool replaced = c.deleteSwitch == 0;
    StartedProgram holder = test::HoldFile(
        board.Path(c.held), board.Path(replaced ? std::string(".") + c.held + ".hgtmp" : "HOURGATE.CTL"));
    ASSERT_GE(holder.process, 0);
    const ProgramRun run = RunHourgate(board);
    const ProgramRun held = test::WaitProgram(holder);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(held.status, 0) << "the holder saw what it waited for";
    EXPECT_EQ(held.output, "released\n");
    if (replaced) {
      EXPECT_EQ(board.Read(c.held), "10  108 100 200 400 800 1600 \r\n");
    } else {
      EXPECT_FALSE(board.Exists(c.held));
    }
    EXPECT_EQ(board.Temporaries(), Names{});
  }
}

// A file held too long fails the run and loses nothing.
// The holder holds until the run has ended: the run gives up 5 s after the first refusal.
TEST(HeldBoardFiles, HeldTooLong) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.held);
    Board board;
    WriteBoard(board, c.deleteSwitch);
    const Snapshot before = board.Files();
    const test::TempDir elsewhere;
    StartedProgram holder = test::HoldFile(board.Path(c.held), elsewhere / "run ended");
    ASSERT_GE(holder.process, 0);
    const ProgramRun run = RunHourgate(board);
    elsewhere.Write("run ended", "");
    EXPECT_EQ(test::WaitProgram(holder).output, "released\n") << "held until the run had ended";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.ends_with(std::string(c.message) + "\r\n")) << run.output;
    const std::regex reason("hourgate: " + std::regex_replace(board.Path(c.held), std::regex(R"([\\.])"), R"(\$&)") +
                            R"(: .+ \(held by another program\)\r?\n)");
    EXPECT_TRUE(std::regex_match(run.errors, reason)) << run.errors;
    // The new period is stored, and its snapshot taken, before the files of the rewrite.
    EXPECT_EQ(ChangedFiles(before, board.Files()), (Names{"HOURGATE.CTL", "TIMELOG.OLD"}));
    EXPECT_EQ(board.Temporaries(), Names{});
  }
}

}  // namespace
}  // namespace hg::maintenance
