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
#include "tests/support/fixed_clock.h"
#include "tests/support/held_lock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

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

// A log that a run made at a roll-over has its directory entry on the disk before the
// control file that stores the new period; a run that made none forces nothing there.
TEST(DurableSteps, LogMadeAtARollOver) {
  struct Case {
    const char* missing;  // none: both logs are there
    bool forced;
  };
  const Case cases[] = {{"TIMELOG.OLD", true}, {"TIMELOG.BBS", true}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing == nullptr ? "both logs there" : c.missing);
    Board board;
    WriteBoard(board, DueNewPeriod(0));
    if (c.missing != nullptr) fs::remove(board.Path(c.missing));
    test::RecordingFileSystem recording(board.fs());
    ASSERT_EQ(board.Run(recording, At(5, 14, 14)).status, 0);
    const Names& ops = recording.operations();
    const auto store_period = std::find(ops.begin(), ops.end(), "open-temporary " + board.Path("HOURGATE.CTL"));
    ASSERT_NE(store_period, ops.end());
    EXPECT_EQ(std::find(ops.begin(), store_period, "sync-directory " + board.dir().path()) != store_period, c.forced);
  }
}

// What the console showed is passed on before every step that makes a change durable, so
// that a run killed in one shows what it did: an acting run with a roll-over and a deletion,
// a run that finds the hour done, and one that fails after it has shown its report.
TEST(DurableSteps, ConsoleFlushed) {
  struct Case {
    const char* name;
    LocalTime at;
    bool fails;
  };
  const Case cases[] = {{"acting", At(5, 14, 14), false},
                        {"hour done", At(5, 14, 13), false},
                        {"failing at LIMITS.CTL", At(5, 14, 14), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueNewPeriod(1));
    if (c.fails) {
      fs::remove(board.Path("LIMITS.CTL"));
      fs::create_directory(board.Path("LIMITS.CTL"));
    }
    test::RecordingConsole console;
    test::DurableStepWatch watch(board.fs(), [&console] { return console.flushed() != console.transcript().size(); });
    test::FixedClock clock(c.at);
    const test::MapEnvironment environment = test::EnvironmentWith("RA", board.dir().path());
    test::RecordingIdentity identity;
    Host host{watch, console, clock, environment, identity};
    EXPECT_EQ(RunMaintenance(host), c.fails ? 1 : 0);
    EXPECT_EQ(watch.metUnflushed(), Names{});
    EXPECT_NE(console.flushed(), 0u);
  }
}

// A run killed before its signal handler could act (HOURGATE's or HGSETUP's) leaves its
// temporary; the next acting run removes those of the four files replaced, in capitals, in
// lower case and as found, right after the hour gate. Nothing else is removed, and a run
// that finds the hour done removes nothing.
TEST(Leftovers, TemporariesOfAKilledRun) {
  struct Case {
    const char* leftover;
    const char* limits_old;  // LIMITS.OLD's spelling on the board
    bool acting;
    bool removed;
    bool needs_case;  // only where the file system tells the case of names apart
  };
  const Case cases[] = {
      {".LIMITS.CTL.hgtmp", "LIMITS.OLD", true, true, false},
      {".HOURGATE.CTL.hgtmp", "LIMITS.OLD", true, true, false},
      {".HOURGATE.TXT.hgtmp", "LIMITS.OLD", true, true, false},
      {".LIMITS.OLD.hgtmp", "LIMITS.OLD", true, true, false},
      {".limits.old.hgtmp", "LIMITS.OLD", true, true, true},
      {".hourgate.ctl.hgtmp", "LIMITS.OLD", true, true, true},
      {".Limits.Old.hgtmp", "Limits.Old", true, true, true},
      {".Limits.Old.hgtmp", "LIMITS.OLD", true, false, true},
      {".TIMELOG.OLD.hgtmp", "LIMITS.OLD", true, false, false},
      {".LIMITS.OLD.hgtmp", "LIMITS.OLD", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leftover) + (c.acting ? "" : ", same hour"));
    Board board;
    WriteBoard(board, DueRun());
    board.Write("Case.Told", "");
    const bool tells_case = !board.Exists("CASE.TOLD");
    if (c.needs_case && !tells_case) continue;
    fs::rename(board.Path("LIMITS.OLD"), board.Path(c.limits_old));
    board.Write(c.leftover, "half written by a killed run");
    const Names expected = board.dir().Names();
    ASSERT_EQ(board.Run(c.acting ? At(5, 14, 14) : At(5, 14, 13)).status, 0);
    Names without = expected;
    if (c.removed) without.erase(std::find(without.begin(), without.end(), c.leftover));
    EXPECT_EQ(board.dir().Names(), without);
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
