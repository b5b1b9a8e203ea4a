// Whole runs in-process over boards set up as sysops set them up: the lock found held, the
// order of the durable steps, leftovers of a killed run, a failure after the roll-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/period.h"
#include "maintenance/run_driver.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/held_lock.h"

namespace hg::maintenance {
namespace {

using test::At;
using test::Board;
using test::DueNewPeriod;
using test::DueRun;
using test::HasLine;
using test::RunResult;
using test::WriteBoard;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kLog = test::BoardLog();

// HOURGATE gives up, touching nothing.
TEST(BoardLockHeld, GivingUp) {
  Board board;
  WriteBoard(board, DueNewPeriod(1));
  const test::Snapshot before = board.Files();
  test::LockHeldElsewhere held(board.fs());
  const RunResult run = board.Run(held, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasLine(run.console, "HOURGATE: another run holds HOURGATE.LCK")) << run.console;
  EXPECT_EQ(board.Files(), before);
  const std::string lock = board.Path("HOURGATE.LCK");
  EXPECT_EQ(held.operations(), (Names{"open-update " + lock, "close " + lock}));
}

// An acting run with a roll-over and the delete switch on: what later steps rely on is on
// the disk before them.
TEST(DurableSteps, OrderOnTheDisk) {
  Board board;
  WriteBoard(board, DueNewPeriod(1));
  test::RecordingFileSystem recording(board.fs());
  ASSERT_EQ(board.Run(recording, At(5, 14, 14)).status, 0);
  const Names& ops = recording.operations();
  const auto first = [&](const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) - ops.begin();
  };
  const auto count = static_cast<long>(ops.size());
  const long write_record = first("write " + board.Path("TIMELOG.OLD"));
  const long sync_record = first("sync " + board.Path("TIMELOG.OLD"));
  const long store_period = first("rename " + board.Path("HOURGATE.CTL"));
  const long delete_log = first("remove " + board.Path("TIMELOG.BBS"));
  ASSERT_LT(delete_log, count);
  EXPECT_LT(write_record, sync_record);
  EXPECT_LT(sync_record, store_period);
  EXPECT_LT(store_period, delete_log);
  // The directory is forced between the stored period and the deletion, between the new
  // limits and the hour stored as done, and once more at the end.
  const auto synced_between = [&](long from, long to) {
    return std::find(ops.begin() + from, ops.begin() + to, "sync-directory " + board.dir().path()) !=
           ops.begin() + to;
  };
  const long new_limits = first("rename " + board.Path("LIMITS.CTL"));
  const long hour_done = static_cast<long>(
      ops.rend() - std::find(ops.rbegin(), ops.rend(), "rename " + board.Path("HOURGATE.CTL")) - 1);
  EXPECT_TRUE(synced_between(store_period, delete_log));
  EXPECT_TRUE(synced_between(new_limits, hour_done));
  EXPECT_TRUE(synced_between(hour_done, count));
  // Every replacement: the temporary's contents on the disk before it takes the name.
  long renames = 0;
  for (long i = 0; i < count; ++i) {
    const std::string& op = ops[static_cast<size_t>(i)];
    if (op.rfind("rename ", 0) != 0) continue;
    ++renames;
    const std::string name = fs::path(op.substr(7)).filename().string();
    const std::string sync = "sync " + board.Path("." + name + ".hgtmp");
    const auto synced = std::find(ops.rbegin() + (count - i), ops.rend(), sync);
    const auto created = std::find(ops.rbegin() + (count - i), ops.rend(), "open-temporary " + board.Path(name));
    EXPECT_TRUE(synced != ops.rend() && synced < created) << op;
  }
  EXPECT_EQ(renames, 4) << "HOURGATE.CTL twice, LIMITS.CTL and HOURGATE.TXT";
}

// A run killed before its signal handler could act leaves its temporary; the next acting
// run removes it by name before making its own.
TEST(Leftovers, TemporariesOfAKilledRun) {
  for (const char* name : {".LIMITS.CTL.hgtmp", ".HOURGATE.CTL.hgtmp", ".HOURGATE.TXT.hgtmp"}) {
    Board board;
    WriteBoard(board, DueRun());
    board.Write(name, "half written by a killed run");
    const Names expected = board.dir().Names();
    ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0) << name;
    Names without = expected;
    without.erase(std::find(without.begin(), without.end(), name));
    EXPECT_EQ(board.dir().Names(), without) << name;
  }
}

// With the delete switch on, a run that fails after the roll-over has stored the new
// period, so no later run rolls over again: the snapshot survives every one of them.
TEST(FailedRollOver, LaterRuns) {
  struct Case {
    const char* name;
    void (*breakBoard)(Board&);
    void (*mendBoard)(Board&);
    const char* message;
  };
  const Case cases[] = {
      {"time word beyond 16 bits in LIMITS.OLD", [](Board& b) { b.Write("LIMITS.OLD", "10 70000\r\n"); },
       [](Board& b) { b.Write("LIMITS.OLD", "10 60 100 200 400 800 1600\r\n"); }, "ERROR READING LIMITS.OLD"},
      {"directory in the place of LIMITS.CTL",
       [](Board& b) {
         fs::remove(b.Path("LIMITS.CTL"));
         fs::create_directory(b.Path("LIMITS.CTL"));
       },
       [](Board& b) { fs::remove(b.Path("LIMITS.CTL")); }, "ERROR OPENING LIMITS.CTL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueNewPeriod(1));
    c.breakBoard(board);
    for (const LocalTime& at : {At(5, 14, 14), At(5, 14, 14, 30), At(5, 14, 15)}) {
      const RunResult run = board.Run(at);
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(HasLine(run.console, c.message)) << run.console;
      EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog);
      EXPECT_FALSE(board.Exists("TIMELOG.BBS"));
    }
    c.mendBoard(board);
    const RunResult run = board.Run(At(5, 14, 16));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(HasLine(run.console, std::string(kStandardStatus))) << run.console;
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog);
  }
}

}  // namespace
}  // namespace hg::maintenance
