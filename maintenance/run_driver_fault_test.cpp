// Whole maintenance runs in-process that meet a fault: a file missing, refused, damaged or
// hostile, an operation failing. Each run ends with the message of the stage under way or
// as a correct run, never with a crash, a hang, a partial file or a temporary left behind;
// the files are as the steps before the failure left them, and the runs after it mend what
// they can.
#include "maintenance/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/files.h"
#include "common/host.h"
#include "common/platform.h"
#include "common/read_limits.h"
#include "maintenance/period.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::ChangedFiles;
using test::ControlBytes;
using test::CrLf;
using test::DueNewPeriod;
using test::DueRun;
using test::EnvironmentWith;
using test::FaultRun;
using test::FileMap;
using test::HasLine;
using test::LastPositionOf;
using test::LineOf;
using test::PositionOf;
using test::RunResult;
using test::WriteBoard;
using test::kCompletes;
using Names = std::vector<std::string>;

// How a failing run ends: the stage's message, the reason line on standard error and the
// files as each failure leaves them, and the runs after a failure.

// One row of what a faulty or missing file produces. Each starts from a board due for an
// acting run on May 14 at 14:05, with every file present and different in TIMELOG.BBS and
// TIMELOG.OLD, so that a roll-over shows.
struct FailureCase {
  std::string name;
  std::function<void(Board&)> prepare;
  test::FaultyFileSystem::Predicate fault;  // none: the real file system
  std::string message;
  std::vector<std::string> changed;  // files that differ after the run
  bool report_shown = false;         // the listing stands above the message
};

test::FaultyFileSystem::Predicate FailOn(std::string operation, std::string name) {
  return [operation, name](const std::string& op, const std::string& path) {
    return op == operation && path.find(name) != std::string::npos;
  };
}

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class FailureTable : public ::testing::TestWithParam<FailureCase> {};

// A failure ends with the stage's message and leaves the files as said.
TEST_P(FailureTable, MessageAndFiles) {
  const FailureCase& row = GetParam();
  Board board;
  board.WriteControl(DueRun());
  board.WriteLimits({"10 60 100 200 400 800 1600"});
  board.Write("LIMITS.CTL", "the previous LIMITS.CTL\r\n");
  board.Write("HOURGATE.TXT", "the previous report\r\n");
  board.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      "));
  board.Write("TIMELOG.BBS", ActivityBytes({{14, 20}}, "bbs      "));
  row.prepare(board);
  const test::Snapshot before = board.Files();

  std::unique_ptr<test::FaultyFileSystem> faulty;
  if (row.fault) faulty = std::make_unique<test::FaultyFileSystem>(board.fs(), row.fault);
  const RunResult run =
      faulty ? board.Run(*faulty, At(5, 14, 14, 5, 9)) : board.Run(At(5, 14, 14, 5, 9));

  EXPECT_EQ(run.status, 1);
  const std::string ending = row.message + "\n";
  ASSERT_GE(run.console.size(), ending.size());
  EXPECT_EQ(run.console.substr(run.console.size() - ending.size()), ending);
  EXPECT_EQ(run.console.find("FROM:") != std::string::npos, row.report_shown) << run.console;
  EXPECT_EQ(ChangedFiles(before, board.Files()), row.changed);
}

// Changes to the standard board, one or more per row.
using Prepare = std::function<void(Board&)>;

Prepare Keep() {
  return [](Board&) {};
}

Prepare Remove(std::vector<std::string> names) {
  return [names](Board& board) {
    for (const std::string& name : names) std::filesystem::remove(board.Path(name));
  };
}

Prepare Put(std::string name, std::string bytes) {
  return [name, bytes](Board& board) { board.Write(name, bytes); };
}

Prepare Control(ControlSettings settings) {
  return [settings](Board& board) { board.WriteControl(settings); };
}

Prepare Both(Prepare first, Prepare second) {
  return [first, second](Board& board) {
    first(board);
    second(board);
  };
}

Prepare DirectoryInPlaceOf(std::string name) {
  return [name](Board& board) {
    std::filesystem::remove(board.Path(name));
    std::filesystem::create_directory(board.Path(name));
  };
}

// A control file as HOURGATE writes it, with `last` in place of the eighth line.
std::string ControlEndingIn(const std::string& last) {
  return " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 13 \r\n 13 \r\n" + last;
}

// A days divisor of 0 after a change of month: 30 days of April - 44 + the 14th.
ControlSettings ZeroDivisor(int16_t period, int16_t delete_switch) {
  return {.period = period, .range = 1, .deleteSwitch = delete_switch, .lastMonth = 4,
          .lastHour = 13, .periodIndex = 44};
}

ControlSettings WithPeriod(ControlSettings settings, int16_t period) {
  settings.period = period;
  return settings;
}

ControlSettings WithDelete(ControlSettings settings, int16_t delete_switch) {
  settings.deleteSwitch = delete_switch;
  return settings;
}

// A board due for an acting run: 10 calls at hour 14 in the snapshot, 20 in the log, so 10
// since the snapshot over 14 days, an average of 0 and a change of +48.
void PrepareBoard(const Board& board) {
  board.WriteControl(DueRun());
  board.WriteLimits({"10 60"});
  board.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}));
  board.Write("TIMELOG.BBS", ActivityBytes({{14, 20}}));
}

const Names kNone;
// The roll-over stores the new period in the control file before anything can fail after it.
const Names kRolledOver = {"HOURGATE.CTL", "TIMELOG.OLD"};
const Names kLimitsWritten = {"LIMITS.CTL"};
const Names kControlSaved = {"HOURGATE.CTL", "LIMITS.CTL"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Run, FailureTable,
    ::testing::Values(
        FailureCase{"ControlFileMissing", Remove({"HOURGATE.CTL"}), nullptr,
                    "ERROR OPENING HOURGATE.CTL", kNone},
        FailureCase{"ControlFileShort", Put("HOURGATE.CTL", ControlEndingIn("")), nullptr,
                    "ERROR READING HOURGATE.CTL", kNone},
        FailureCase{"ControlValueBeyond16Bits", Put("HOURGATE.CTL", ControlEndingIn("32768\r\n")),
                    nullptr, "ERROR READING HOURGATE.CTL", kNone},
        FailureCase{"PeriodBelowZero", Control(WithPeriod(DueRun(), -1)), nullptr,
                    "ERROR READING HOURGATE.CTL", kNone},
        FailureCase{"PeriodAbove255", Control(WithPeriod(DueRun(), 256)), nullptr,
                    "ERROR READING HOURGATE.CTL", kNone},
        // A missing LIMITS.OLD stops every period mode before either log is touched, even a
        // missing one.
        FailureCase{"LimitsOldMissingWeekly",
                    Both(Control(DueNewPeriod()), Remove({"LIMITS.OLD", "TIMELOG.BBS"})), nullptr,
                    "ERROR OPENING LIMITS.OLD", kNone},
        FailureCase{"LimitsOldMissingBiWeekly",
                    Both(Control(WithPeriod(DueRun(), 2)), Remove({"LIMITS.OLD", "TIMELOG.OLD"})),
                    nullptr, "ERROR OPENING LIMITS.OLD", kNone},
        FailureCase{"LimitsOldMissingMonthly",
                    Both(Control({.period = 3, .range = 1, .lastMonth = 4, .lastHour = 13}),
                         Remove({"LIMITS.OLD"})), nullptr,
                    "ERROR OPENING LIMITS.OLD", kNone},
        FailureCase{"TimeWordBeyond16Bits", Put("LIMITS.OLD", "10 60\r\n20 32768\r\n"), nullptr,
                    "ERROR READING LIMITS.OLD", kNone},
        // A days divisor of 0 fails under the stage of the last file step.
        FailureCase{"DaysDivisorZeroLogRead", Control(ZeroDivisor(1, 0)), nullptr,
                    "ERROR READING TIMELOG.BBS", kNone},
        FailureCase{"DaysDivisorZeroLogNotRead", Control(ZeroDivisor(1, 1)), nullptr,
                    "ERROR READING TIMELOG.OLD", kNone},
        FailureCase{"DaysDivisorZeroAfterARollOver", Control(ZeroDivisor(3, 0)), nullptr,
                    "ERROR WRITING TIMELOG.OLD", kRolledOver},
        FailureCase{"TimelogDeleteAtANewPeriod", Control(WithDelete(DueNewPeriod(), 1)),
                    FailOn("remove", "TIMELOG.BBS"), "ERROR WRITING TIMELOG.OLD", kRolledOver},
        FailureCase{"LimitsCtlOpenAfterARollOver",
                    Both(Control(DueNewPeriod()), DirectoryInPlaceOf("LIMITS.CTL")), nullptr,
                    "ERROR OPENING LIMITS.CTL", kRolledOver, true},
        // Every file written is replaced whole or not at all.
        FailureCase{"LimitsCtlWrite", Keep(), FailOn("write", "LIMITS.CTL"),
                    "ERROR WRITING LIMITS.CTL", kNone, true},
        FailureCase{"LimitsCtlReplace", Keep(), FailOn("rename", "LIMITS.CTL"),
                    "ERROR WRITING LIMITS.CTL", kNone, true},
        FailureCase{"ControlFileOpenForTheSave", Keep(),
                    FailOn("open-temporary", "HOURGATE.CTL"), "ERROR OPENING HOURGATE.CTL",
                    kLimitsWritten, true},
        FailureCase{"ControlFileSync", Keep(), FailOn("sync", "HOURGATE.CTL"),
                    "ERROR WRITING HOURGATE.CTL", kLimitsWritten, true},
        FailureCase{"ReportFileOpen", Keep(), FailOn("open-temporary", "HOURGATE.TXT"),
                    "ERROR OPENING HOURGATE.TXT", kControlSaved, true},
        FailureCase{"ReportFileWrite", Keep(), FailOn("write", "HOURGATE.TXT"),
                    "ERROR WRITING HOURGATE.TXT", kControlSaved, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
// clang-format on

// After the stage's message, standard error names the file as found and the reason: the
// system's own, or one that names the value at fault.
TEST(RunFailure, ReasonLine) {
  struct Case {
    std::string name;
    Prepare prepare;
    std::string message;
    std::string file;
    std::string reason;  // empty for the system's own, whose wording is the platform's
  };
  const Case cases[] = {
      {"no control file", Remove({"HOURGATE.CTL"}), "ERROR OPENING HOURGATE.CTL", "HOURGATE.CTL", ""},
      {"short control file",
       Both(Remove({"HOURGATE.CTL"}), Put("hourgate.ctl", " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n")),
       "ERROR READING HOURGATE.CTL", "hourgate.ctl", "ends after 5 of 8 values"},
      {"period beyond 255", Control(WithPeriod(DueRun(), 300)), "ERROR READING HOURGATE.CTL", "HOURGATE.CTL",
       "period 300 is below 0 or above 255"},
      {"time word beyond 16 bits", Put("LIMITS.OLD", CrLf({"10 60", "20 90", "30 40000"})), "ERROR READING LIMITS.OLD",
       "LIMITS.OLD", "line 3: 40000 is beyond -32768..32767"},
      {"no days to average over", Control(ZeroDivisor(1, 1)), "ERROR READING TIMELOG.OLD", "TIMELOG.OLD",
       "no days to average over (divisor 0)"},
      {"directory in the place of LIMITS.CTL", DirectoryInPlaceOf("LIMITS.CTL"), "ERROR OPENING LIMITS.CTL",
       "LIMITS.CTL", "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteControl(DueRun());
    board.WriteLimits({"10 60"});
    c.prepare(board);
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.console.ends_with(c.message + "\n")) << run.console;
    const std::string named = "hourgate: " + ResolveFileName(board.fs(), board.Path(c.file)) + ": ";
    EXPECT_TRUE(run.errors.starts_with(named)) << run.errors;
    if (!c.reason.empty()) {
      EXPECT_EQ(run.errors, named + c.reason + "\n");
    }
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
  }
}

// A failure with no file of its own names the file of the step in force as that step
// found it: on a board whose files are spelt in lower case, as setup leaves them, in lower case.
TEST(RunFailure, FailureWithoutAFile) {
  struct Case {
    std::string name;
    Prepare prepare;
    std::string message;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"period refused", Control(WithPeriod(DueRun(), 300)), "ERROR READING HOURGATE.CTL", "HOURGATE.CTL",
       "period 300 is below 0 or above 255"},
      {"control value beyond 16 bits", Put("HOURGATE.CTL", ControlEndingIn("32768\r\n")),
       "ERROR READING HOURGATE.CTL", "HOURGATE.CTL", "32768 is beyond -32768..32767"},
      {"time word beyond 16 bits", Put("LIMITS.OLD", CrLf({"10 60", "20 32768"})), "ERROR READING LIMITS.OLD",
       "LIMITS.OLD", "line 2: 32768 is beyond -32768..32767"},
      {"no days after the log was read", Control(ZeroDivisor(1, 0)), "ERROR READING TIMELOG.BBS",
       "TIMELOG.BBS", "no days to average over (divisor 0)"},
      {"no days with the log not read", Control(ZeroDivisor(1, 1)), "ERROR READING TIMELOG.OLD",
       "TIMELOG.OLD", "no days to average over (divisor 0)"},
      {"no days after a roll-over", Control(ZeroDivisor(3, 0)), "ERROR WRITING TIMELOG.OLD",
       "TIMELOG.OLD", "no days to average over (divisor 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PrepareBoard(board);
    c.prepare(board);
    for (const std::string& name : board.dir().Names()) {
      std::filesystem::rename(board.Path(name), board.Path(test::LowerCase(name)));
    }
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.console.ends_with(c.message + "\n")) << run.console;
    const std::string found = ResolveFileName(board.fs(), board.Path(c.file));
    EXPECT_EQ(run.errors, "hourgate: " + found + ": " + c.reason + "\n");
  }
}

// A missing RA directory creates nothing; the reason names the directory.
TEST(RunFailure, MissingRaDirectory) {
  Board board;
  const std::string missing = board.Path("missing");
  const RunResult run = board.Run(EnvironmentWith("RA", missing), {}, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, test::kClear + "ERROR OPENING HOURGATE.CTL\n");
  EXPECT_TRUE(run.errors.starts_with("hourgate: " + missing + platform::kDirectorySeparator + ": ")) << run.errors;
  EXPECT_EQ(board.dir().Names(), Names{"HOURGATE.LCK"}) << "the lock file cannot be made in a missing directory";
}

// RA naming a directory that holds no control file (`RA=..`, say) fails with the control
// file's reason, and no lock file is left there.
TEST(RunFailure, DirectoryWithoutAControlFile) {
  Board board;
  const std::string elsewhere = board.Path("elsewhere");
  std::filesystem::create_directory(elsewhere);
  const RunResult run = board.Run(EnvironmentWith("RA", elsewhere), {}, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, test::kClear + "ERROR OPENING HOURGATE.CTL\n");
  FileHandle handle = -1;
  const std::string control = elsewhere + platform::kDirectorySeparator + "HOURGATE.CTL";
  EXPECT_EQ(run.errors, "hourgate: " + control + ": " + board.fs().Open(control, Access::kRead, {}, handle).error + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

// A run after a failed roll-over acts again without a second roll-over.
// With the delete switch on, a roll-over that TIMELOG.BBS's deletion follows is never
// repeated: a second one would copy the empty new log over the ended period's counts.
TEST(RunFailure, RunAfterAFailedRollOver) {
  for (const int16_t delete_switch : {0, 1}) {
    SCOPED_TRACE("delete switch " + std::to_string(delete_switch));
    Board board;
    board.WriteControl(WithDelete(DueNewPeriod(), delete_switch));
    board.WriteLimits({"10 60"});
    board.Write("TIMELOG.BBS", ActivityBytes({{14, 20}}, "first    "));
    DirectoryInPlaceOf("LIMITS.CTL")(board);
    EXPECT_EQ(board.Run(At(5, 14, 14)).status, 1);
    EXPECT_EQ(board.Read("TIMELOG.OLD"), ActivityBytes({{14, 20}}, "first    "));
    EXPECT_EQ(board.Exists("TIMELOG.BBS"), delete_switch == 0);

    std::filesystem::remove(board.Path("LIMITS.CTL"));
    const RunResult run = board.Run(At(5, 14, 14, 30));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console.substr(test::kClear.size(), 28), "Standard Hourly Maintenence\n");
    EXPECT_EQ(board.Read("TIMELOG.OLD"), ActivityBytes({{14, 20}}, "first    "));
    EXPECT_TRUE(board.Exists("LIMITS.CTL"));
    EXPECT_EQ(test::LineOf(board.Read("HOURGATE.CTL"), 6), " 14 ");
  }
}

// A failure of the report file leaves the hour done.
TEST(RunFailure, ReportFileFailure) {
  Board board;
  board.WriteControl(DueRun());
  board.WriteLimits({"10 60"});
  test::FaultyFileSystem faulty(board.fs(), FailOn("open-temporary", "HOURGATE.TXT"));
  EXPECT_EQ(board.Run(faulty, At(5, 14, 14)).status, 1);
  const RunResult next = board.Run(At(5, 14, 14, 40));
  EXPECT_EQ(next.status, 0);
  EXPECT_NE(next.console.find("Nothing to do"), std::string::npos);
  EXPECT_FALSE(board.Exists("HOURGATE.TXT"));
}

// A directory where a replacement's temporary is made fails the replacement with a reason
// that names the temporary, not the file, which stays as it was.
TEST(Temporaries, DirectoryInATemporarysPlace) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"}, {"HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueRun());
    const std::string temporary = board.Path(TemporaryNameOf(c.name));
    std::filesystem::create_directory(temporary);
    const std::string before = board.Read(c.name);
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.console, c.message)) << run.console;
    // The system's own reason follows: "Is a directory" on POSIX, "Access is denied." on Windows.
    EXPECT_EQ(run.errors.rfind("hourgate: " + board.Path(c.name) + ": ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(TemporaryNameOf(c.name) + ": "), std::string::npos) << run.errors;
    EXPECT_EQ(board.Read(c.name), before);
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
  }
}

// A failure after the roll-over, and the runs that follow it.

const std::string kLog = test::BoardLog();

// With the delete switch on, a run that fails after the roll-over has stored the new
// period, so no later run rolls over again: the snapshot survives every one of them.
// Here a directory in the place of LIMITS.CTL fails them until it is removed.
TEST(FailedRollOver, LaterRuns) {
  Board board;
  WriteBoard(board, DueNewPeriod(1));
  DirectoryInPlaceOf("LIMITS.CTL")(board);
  for (const LocalTime& at : {At(5, 14, 14), At(5, 14, 14, 30), At(5, 14, 15)}) {
    const RunResult run = board.Run(at);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.console, "ERROR OPENING LIMITS.CTL")) << run.console;
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog);
    EXPECT_FALSE(board.Exists("TIMELOG.BBS"));
  }
  Remove({"LIMITS.CTL"})(board);
  const RunResult run = board.Run(At(5, 14, 16));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(HasLine(run.console, std::string(kStandardStatus))) << run.console;
  EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog);
}

// Every file operation of a maintenance run fails in turn, in each kind of run
// that reaches different operations: each failure shows the message that names
// the work under way, ends with status 1, keeps what the earlier steps did and
// leaves every replaced file whole, old or new, with no temporary file behind.

// What stands on the console above the message of a failure in a step.
enum class Shown { kNothing, kStatusLine, kReport };

struct Operation {
  std::string name;     // "<operation> <file>"
  std::string message;  // what a failure of the operation shows, or kCompletes
};

struct Step {
  Shown shown;
  std::vector<Operation> operations;
};

// The file operations of each step of a run, in order, each with the message that
// its failure shows. An operation is named by its kind and its file: a file read or
// written in pieces is one "read NAME" or "write NAME", however many pieces its size and
// the buffers give, and a failure of any piece shows the same message. The hour counts
// are read after a read-write open; when that open is refused the file is opened
// write-only, and the read then fails with the read message. The roll-over's
// destination only takes a write, so a refused read-write open of TIMELOG.OLD there
// costs nothing. The lock file opens read-only when it cannot be opened for writing;
// its close at the end of the run releases the lock, and a failing close changes
// nothing. Every file is first looked up by its name ("kind NAME": in capitals, then on a
// board spelt in lower case in lower case): a look that fails fails the step's open, and
// nothing is made beside a name that could not be seen. A text file's size is asked before
// its first byte is read, for its limit: a failing query costs nothing, as the reads stop at
// the limit whatever it said.
const Step kTakeLock = {Shown::kNothing,
                        {{"kind HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"},
                         {"open-update HOURGATE.LCK", kCompletes},
                         {"lock HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"}}};
const Step kReleaseLock = {Shown::kReport, {{"close HOURGATE.LCK", kCompletes}}};
// Forcing the directory is as much as the system allows: a run goes on when it fails.
const Operation kSyncDirectory = {"sync-directory ", kCompletes};
// The control file and the report reach the disk at the end of an acting run.
const Step kEndRun = {Shown::kReport, {kSyncDirectory, {"close HOURGATE.LCK", kCompletes}}};
const Step kLoadControl = {Shown::kNothing,
                           {{"kind HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                            {"open-read HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                            {"size HOURGATE.CTL", kCompletes},
                            {"read HOURGATE.CTL", "ERROR READING HOURGATE.CTL"},
                            {"close HOURGATE.CTL", "ERROR READING HOURGATE.CTL"}}};

// The leftover temporaries of the files a run replaces are sought by the files' names and
// removed: a look that fails there is no failure, like a removal that fails.
const Step kRemoveLeftovers = {Shown::kNothing,
                               {{"kind LIMITS.OLD", kCompletes},
                                {"kind .LIMITS.OLD.hgtmp", kCompletes},
                                {"kind LIMITS.CTL", kCompletes},
                                {"kind .LIMITS.CTL.hgtmp", kCompletes},
                                {"kind HOURGATE.CTL", kCompletes},
                                {"kind .HOURGATE.CTL.hgtmp", kCompletes},
                                {"kind HOURGATE.TXT", kCompletes},
                                {"kind .HOURGATE.TXT.hgtmp", kCompletes}}};

// LIMITS.OLD read for its count of lines, or for its lines; the size of the file is asked
// for its limit and, before the lines, for the room they take.
Step ReadLimitsOld(Shown shown) {
  return {shown,
          {{"kind LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
           {"open-read LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
           {"size LIMITS.OLD", kCompletes},
           {"read LIMITS.OLD", "ERROR READING LIMITS.OLD"},
           {"close LIMITS.OLD", "ERROR READING LIMITS.OLD"}}};
}

const Step kCountLimits = ReadLimitsOld(Shown::kNothing);
const Step kSnapshotCounts = {Shown::kNothing,
                              {{"kind TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
                               {"open-update TIMELOG.OLD", "ERROR READING TIMELOG.OLD"},
                               {"read TIMELOG.OLD", "ERROR READING TIMELOG.OLD"},
                               {"close TIMELOG.OLD", "ERROR READING TIMELOG.OLD"}}};
const Step kLogCounts = {Shown::kNothing,
                         {{"kind TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},
                          {"open-update TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                          {"read TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                          {"close TIMELOG.BBS", "ERROR READING TIMELOG.BBS"}}};
const Step kRollOver = {Shown::kNothing,
                        {{"kind TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},
                         {"open-update TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                         {"kind TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
                         {"open-update TIMELOG.OLD", kCompletes},
                         {"read TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                         {"write TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
                         {"sync TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
                         {"close TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"},
                         {"close TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"}}};
// A file replaced through a temporary: its name looked up and resolved, what it resolves to
// looked at, the temporary made, written, forced to the disk and closed, then renamed over
// the file.
std::vector<Operation> Replacement(const std::string& file) {
  return {{"kind " + file, "ERROR OPENING " + file},    {"resolve " + file, "ERROR OPENING " + file},
          {"kind " + file, "ERROR OPENING " + file},    {"open-temporary " + file, "ERROR OPENING " + file},
          {"write " + file, "ERROR WRITING " + file},   {"sync " + file, "ERROR WRITING " + file},
          {"close " + file, "ERROR WRITING " + file},   {"rename " + file, "ERROR WRITING " + file}};
}
Step SaveControlStep(Shown shown) { return {shown, Replacement("HOURGATE.CTL")}; }
// The new period is stored, and forced to the disk, before TIMELOG.BBS may be deleted.
Step StorePeriod() {
  Step step = SaveControlStep(Shown::kNothing);
  step.operations.push_back(kSyncDirectory);
  return step;
}
const Step kStorePeriod = StorePeriod();
const Step kDeleteLog = {Shown::kNothing,
                         {{"kind TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"},
                          {"remove TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"}}};
const Step kAdjustLimits = ReadLimitsOld(Shown::kStatusLine);
// The new limits are forced to the disk before the hour is stored as done.
Step WriteLimits() {
  Step step{Shown::kReport, Replacement("LIMITS.CTL")};
  step.operations.push_back(kSyncDirectory);
  return step;
}
const Step kWriteLimits = WriteLimits();
const Step kSaveControl = SaveControlStep(Shown::kReport);
const Step kWriteReport = {Shown::kReport, Replacement("HOURGATE.TXT")};

const std::string kLimitsOld = CrLf({"10 60 100 200 400 800 1600", "20 90 200 400 800 1600 3200"});

// One kind of run: its control file, the status line it prints, its steps in
// order and the LIMITS.OLD it reads.
struct Variant {
  std::string name;
  ControlSettings control;
  std::string statusLine;  // empty for a run that stops at the hour gate
  std::vector<Step> steps;
  std::string limitsOld = kLimitsOld;
};

// Weekly; the runs fall on May 14, in the second week, so a stored index of 1
// begins a new period and 0 does not.
ControlSettings WeeklyControl(int16_t delete_switch, int16_t period_index, int16_t last_hour = 13) {
  return {.period = 1,
          .range = 1,
          .deleteSwitch = delete_switch,
          .lastMonth = 5,
          .lastDay = 13,
          .lastHour = last_hour,
          .periodIndex = period_index};
}

const Variant kVariants[] = {
    {"NewPeriodKeepingTheLog",
     WeeklyControl(0, 1),
     "New Period .. Update TIMELOG.BBS",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kLogCounts, kRollOver, kStorePeriod,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    {"NewPeriodDeletingTheLog",
     WeeklyControl(1, 1),
     "New Period .. Copy and Delete TIMELOG.BBS",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kRollOver, kStorePeriod, kDeleteLog,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    // Below 0 the log is read for its growth and still deleted at a new period.
    {"NewPeriodWithDeleteSwitchBelowZero",
     WeeklyControl(-1, 1),
     "New Period .. Copy and Delete TIMELOG.BBS",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kLogCounts, kRollOver, kStorePeriod, kDeleteLog,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    {"NoNewPeriodReadingTheLog",
     WeeklyControl(0, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kLogCounts, kAdjustLimits, kWriteLimits,
      kSaveControl, kWriteReport, kEndRun}},
    {"NoNewPeriodWithoutTheLog",
     WeeklyControl(1, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kAdjustLimits, kWriteLimits, kSaveControl,
      kWriteReport, kEndRun}},
    {"NoNewPeriodWithALargeLimitsOld",
     WeeklyControl(1, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, kRemoveLeftovers, kCountLimits, kSnapshotCounts, kAdjustLimits, kWriteLimits, kSaveControl,
      kWriteReport, kEndRun},
     // Read in more pieces than a small one: a failure of each piece is swept.
     test::LargeLimitsFile()},
    {"NothingToDo",
     WeeklyControl(0, 1, 14),
     "",
     {kTakeLock, kLoadControl, {Shown::kNothing, kReleaseLock.operations}}},
};

FileMap StartFiles(const ControlSettings &control, const std::string &limits_old = kLimitsOld) {
  return {
      {"HOURGATE.LCK", ""},
      {"HOURGATE.CTL", ControlBytes(control)},
      {"LIMITS.OLD", limits_old},
      {"LIMITS.CTL", "the previous LIMITS.CTL\r\n"},
      {"HOURGATE.TXT", "the previous report\r\n"},
      {"TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      ") + "the rest of the snapshot"},
      {"TIMELOG.BBS", ActivityBytes({{14, 20}}, "bbs      ") + "the rest of RA's log"},
  };
}

int RunMaintenanceOver(FileSystem &fs, const std::string &directory, std::string &transcript,
                       std::string &errors) {
  test::RecordingConsole console;
  test::FixedClock clock(At(5, 14, 14, 5, 9));
  const test::MapEnvironment environment = test::EnvironmentWith("RA", directory);
  test::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunMaintenance(host);
  transcript = console.transcript();
  errors = console.errors();
  return status;
}

// The files a run replaces or changes, each with the operation that completes
// its change.
const std::pair<const char *, const char *> kChanges[] = {{"TIMELOG.OLD", "write TIMELOG.OLD"},
                                                          {"LIMITS.CTL", "rename LIMITS.CTL"},
                                                          {"HOURGATE.CTL", "rename HOURGATE.CTL"},
                                                          {"HOURGATE.TXT", "rename HOURGATE.TXT"}};

// What a roll-over stores before the end of the run: the end of the run's eight
// values with the last hour (the seventh) still as loaded.
std::string RolledOverControl(const FileMap &start, const FaultRun &clean) {
  std::vector<std::string> lines;
  for (size_t line = 0; line < 8; ++line) lines.push_back(LineOf(clean.files.at("HOURGATE.CTL"), line));
  lines[6] = LineOf(start.at("HOURGATE.CTL"), 6);
  return CrLf(lines);
}

// The directory after a run that failed at operation `fail_at`: each file as
// the clean run left it once the operation that completes its change has been
// done, else as it started; HOURGATE.CTL as the roll-over stored it when only
// its first replacement was done.
FileMap FilesAfterFailure(const FileMap &start, const FaultRun &clean, int fail_at) {
  const auto done = [&](const std::string &operation) {
    const int position = PositionOf(clean, operation);
    return position != 0 && position < fail_at;
  };
  FileMap files = start;
  for (const auto &[name, done_by] : kChanges) {
    if (done(done_by)) files[name] = clean.files.at(name);
  }
  const int last_save = LastPositionOf(clean, "rename HOURGATE.CTL");
  if (done("rename HOURGATE.CTL") && last_save >= fail_at)
    files["HOURGATE.CTL"] = RolledOverControl(start, clean);
  if (done("remove TIMELOG.BBS")) files.erase("TIMELOG.BBS");
  return files;
}

void PrintTo(const Variant &variant, std::ostream *out) { *out << variant.name; }

class RunDriverFaultTest : public ::testing::TestWithParam<std::tuple<Variant, test::Spelling>> {};

// Every operation fails under its stage, on a board spelt in capitals and on one spelt in
// lower case: the table names the files in capitals, and the reason line names each as the
// failing operation spelt it.
TEST_P(RunDriverFaultTest, EveryOperation) {
  const auto &[variant, spelling] = GetParam();
  const FileMap start = StartFiles(variant.control, variant.limitsOld);
  const FileMap board = test::SpeltAs(start, spelling);
  const FaultRun spelt_clean = test::RunWithFault(board, 0, RunMaintenanceOver);
  const FaultRun clean = test::InCapitals(spelt_clean);
  ASSERT_EQ(clean.status, 0) << clean.transcript;
  ASSERT_EQ(clean.errors, "");
  ASSERT_EQ(spelt_clean.files, test::SpeltAs(clean.files, spelling)) << "no file made beside another";

  std::vector<Operation> table;
  std::vector<Shown> shown;
  for (const Step &step : variant.steps) {
    table.insert(table.end(), step.operations.begin(), step.operations.end());
    shown.insert(shown.end(), step.operations.size(), step.shown);
  }
  std::vector<std::string> names;
  for (const Operation &operation : table) names.push_back(operation.name);
  ASSERT_EQ(test::WithoutRepeats(clean.operations), names)
      << "the operations of the steps, in the order of the steps";

  const std::string status_shown = test::kClear + variant.statusLine + (variant.statusLine.empty() ? "" : "\n");
  ASSERT_EQ(clean.transcript.substr(0, status_shown.size()), status_shown);
  for (const auto &[name, done_by] : kChanges) {
    if (PositionOf(clean, done_by) != 0) {
      ASSERT_NE(clean.files.at(name), start.at(name)) << name << " must change to tell old from new";
    }
  }
  ASSERT_EQ(clean.files, FilesAfterFailure(start, clean, static_cast<int>(clean.operations.size()) + 1))
      << "a file changes only through its operation";

  size_t line = 0;  // of the table, for the operation that fails
  for (int n = 1; n <= static_cast<int>(clean.operations.size()); ++n) {
    if (n > 1 && clean.operations[n - 1] != clean.operations[n - 2]) ++line;
    const Operation &operation = table[line];
    const std::string &spelt = spelt_clean.operations[n - 1];
    SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + spelt);
    const FaultRun run = test::RunWithFault(board, n, RunMaintenanceOver);
    ASSERT_TRUE(test::SameOperationsUpTo(run, spelt_clean, n)) << "the run up to the failure is the clean run";
    if (operation.message == kCompletes) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.transcript, clean.transcript);
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(run.files, spelt_clean.files);
      EXPECT_EQ(test::DirectorySyncsAfter(run, 0), test::DirectorySyncsAfter(clean, 0)) << "the directory fsynced as cleanly";
      continue;
    }
    const Shown above = shown[line];
    const std::string screen = above == Shown::kNothing      ? test::kClear
                               : above == Shown::kStatusLine ? status_shown
                                                             : clean.transcript;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, screen + operation.message + "\n");
    EXPECT_EQ(run.errors, test::ReasonLineOf("hourgate", spelt));
    EXPECT_EQ(test::DirectorySyncsAfter(run, n), test::ChangedSinceDirectorySync(clean, n) ? 1 : 0)
        << "after a failure the directory is forced when a change waits for it";
    EXPECT_EQ(run.files, test::SpeltAs(FilesAfterFailure(start, clean, n), spelling));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunDriverFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kVariants),
                                            ::testing::Values(test::Spelling::kCapitals,
                                                              test::Spelling::kLowerCase)),
                         [](const auto &info) {
                           return std::get<0>(info.param).name + test::SuffixOf(std::get<1>(info.param));
                         });

// A single refused open of an activity log falls back to another access, so
// only a file that no access opens fails under its open stage: in the hour
// counts, or in the roll-over when the counts did not need the file or already
// had it.
TEST(ActivityLogOpens, FileThatNoAccessOpens) {
  struct Case {
    std::string name;
    int16_t deleteSwitch;
    std::string file;
    int spared;  // opens of the file let through before the refusals begin
    std::string message;
  };
  const Case cases[] = {
      {"snapshot in the counts", 0, "TIMELOG.OLD", 0, "ERROR OPENING TIMELOG.OLD"},
      {"log in the counts", 0, "TIMELOG.BBS", 0, "ERROR OPENING TIMELOG.BBS"},
      {"log in the roll-over", 1, "TIMELOG.BBS", 0, "ERROR OPENING TIMELOG.BBS"},
      {"snapshot in the roll-over", 1, "TIMELOG.OLD", 1, "ERROR OPENING TIMELOG.OLD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const FileMap start = StartFiles(WeeklyControl(c.deleteSwitch, 1));
    test::TempDir dir;
    for (const auto &[name, bytes] : start) dir.Write(name, bytes);
    const auto real = platform::MakeRealFileSystem();
    test::FaultyFileSystem faulty(
        *real, [&, opens = 0](const std::string &operation, const std::string &path) mutable {
          return operation.rfind("open-", 0) == 0 && path == dir / c.file && ++opens > c.spared;
        });
    std::string transcript;
    std::string errors;
    EXPECT_EQ(RunMaintenanceOver(faulty, dir.path(), transcript, errors), 1);
    EXPECT_EQ(transcript, test::kClear + c.message + "\n");
    for (const auto &[name, bytes] : start) EXPECT_EQ(dir.Read(name), bytes) << name;
    EXPECT_EQ(dir.Names().size(), start.size());
  }
}

// Hostile files and settings in the RA directory: each run ends with the message of a stage
// or as a correct run, never with a crash, a hang, a partial file or a temporary file left
// behind.

const LocalTime kAt = At(5, 14, 14, 5, 9);

// The console of a run that stops at its first output line with a stage message.
std::string Stopped(const std::string& message) { return test::kClear + message + "\n"; }

struct ControlCase {
  std::string name;
  std::string bytes;
  std::string message;  // none: the run acts
};

// The run ends with the read message or acts on what it reads.
TEST(HostileControlFile, OddContents) {
  const std::string values = ControlBytes(DueRun());
  // 60 KiB: as much as a control file may hold, with room for the eight values.
  const size_t most = 60 * 1024;
  const ControlCase cases[] = {
      {"byte 26 first", "\x1a" + values, "ERROR READING HOURGATE.CTL"},
      {"eight values of 32768", CrLf(std::vector<std::string>(8, "32768")), "ERROR READING HOURGATE.CTL"},
      {"60 KiB of blanks", std::string(most, ' '), "ERROR READING HOURGATE.CTL"},
      {"a number of 60 KiB digits", std::string(most, '9') + "\r\n" + values, "ERROR READING HOURGATE.CTL"},
      {"60 KiB of zeros and nothing after", std::string(most, '0') + "\r\n", "ERROR READING HOURGATE.CTL"},
      {"60 KiB after the eight values", values + std::string(most, ' ') + "32768\r\n", ""},
  };
  for (const ControlCase& c : cases) {
    Board board;
    PrepareBoard(board);
    board.Write("HOURGATE.CTL", c.bytes);
    const test::Snapshot before = board.Files();
    test::RecordingFileSystem recording(board.fs());
    const RunResult run = board.Run(recording, kAt);
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << c.name;
      EXPECT_EQ(test::LineOf(board.Read("HOURGATE.CTL"), 6), " 14 ") << c.name;
      const auto reads = std::count(recording.operations().begin(), recording.operations().end(),
                                    "read " + board.Path("HOURGATE.CTL"));
      EXPECT_EQ(reads, 1) << c.name << ": what follows the eighth value is not read through";
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.console, Stopped(c.message)) << c.name;
      EXPECT_EQ(board.Files(), before) << c.name;
    }
  }
}

// Line-feed endings read as their lines.
TEST(HostileControlFile, LineFeedEndings) {
  // The same board with the control file as written and with its CR LF turned into LF:
  // both runs read the same values and leave the same files, written with CR LF.
  Board written;
  PrepareBoard(written);
  const RunResult expected = written.Run(kAt);
  ASSERT_EQ(expected.status, 0);
  Board edited;
  PrepareBoard(edited);
  std::string values = ControlBytes(DueRun());
  values.erase(std::remove(values.begin(), values.end(), '\r'), values.end());
  edited.Write("HOURGATE.CTL", values);
  const RunResult run = edited.Run(kAt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(edited.Files(), written.Files());
  EXPECT_EQ(edited.Read("HOURGATE.CTL"), " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\n");
}

// What any run leaves: the status of a normal end over a whole listing, or of a stage
// message on the last line; the board's files and no others; and each file the run
// replaces either as it was or, after a normal end, whole.
void ExpectCleanEnd(const Board& board, const test::Snapshot& before, const RunResult& run) {
  static const std::vector<std::string> kMessages = {
      "ERROR OPENING HOURGATE.CTL", "ERROR READING HOURGATE.CTL", "ERROR OPENING LIMITS.OLD",
      "ERROR READING LIMITS.OLD",   "ERROR OPENING TIMELOG.OLD",  "ERROR READING TIMELOG.OLD",
      "ERROR OPENING TIMELOG.BBS",  "ERROR READING TIMELOG.BBS",  "ERROR WRITING TIMELOG.OLD",
      "ERROR OPENING LIMITS.CTL",   "ERROR WRITING LIMITS.CTL",   "ERROR WRITING HOURGATE.CTL",
      "ERROR OPENING HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"};
  const test::Snapshot after = board.Files();
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(before.contains(name) || name == "HOURGATE.TXT") << name;
  }
  const bool nothing_to_do = run.console.find("Nothing to do") != std::string::npos;
  if (run.status == 0 && !nothing_to_do) {
    EXPECT_NE(run.console.find("FROM:"), std::string::npos) << run.console;
    static const std::regex kControl("((-| )[0-9]+ \r\n){8}");
    EXPECT_TRUE(std::regex_match(after.at("HOURGATE.CTL"), kControl)) << after.at("HOURGATE.CTL");
    EXPECT_EQ(std::count(after.at("LIMITS.CTL").begin(), after.at("LIMITS.CTL").end(), '\n'), 1);
    EXPECT_EQ(after.at("HOURGATE.TXT").substr(0, kBanner.size()), kBanner);
    return;
  }
  if (run.status == 0) {
    EXPECT_EQ(after, before);
    return;
  }
  ASSERT_EQ(run.status, 1) << run.console;
  const bool ends_with_message =
      std::any_of(kMessages.begin(), kMessages.end(), [&](const std::string& message) {
        const std::string line = message + "\n";
        const size_t at = run.console.size() - std::min(run.console.size(), line.size());
        return run.console.substr(at) == line &&
               (run.console.substr(0, at) == test::kClear || (at > 0 && run.console[at - 1] == '\n'));
      });
  EXPECT_TRUE(ends_with_message) << run.console;
  for (const char* name : {"LIMITS.CTL", "HOURGATE.CTL"}) EXPECT_EQ(after.at(name), before.at(name)) << name;
  EXPECT_FALSE(after.contains("HOURGATE.TXT"));
}

// Random bytes end cleanly.
// Random bytes, and random texts of the characters that numbers and fields are made of, as
// the control file. Most stop at the read; those that read as eight values run with them.
TEST(HostileControlFile, RandomBytes) {
  std::mt19937 random(20240514);
  const std::string number_characters = "0123456789 ,\r\n-+.E&H%#!";
  std::map<int, int> statuses;
  for (int sample = 0; sample < 60; ++sample) {
    const bool any_bytes = sample % 2 == 0;
    std::string bytes(random() % 301, '\0');
    for (char& c : bytes) {
      c = any_bytes ? static_cast<char>(random()) : number_characters[random() % number_characters.size()];
    }
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Board board;
    PrepareBoard(board);
    board.Write("HOURGATE.CTL", bytes);
    const test::Snapshot before = board.Files();
    const RunResult run = board.Run(kAt);
    ExpectCleanEnd(board, before, run);
    ++statuses[run.status];
  }
  EXPECT_GT(statuses[0], 0) << "some random control files read as eight values";
  EXPECT_GT(statuses[1], 0);
}

// Odd lines are rebuilt like any other.
TEST(HostileLimitsOld, OddLines) {
  // No calls: the change is +48.
  struct Case {
    std::string name;
    std::string bytes;
    std::string limits_ctl;
  };
  const std::string longest_word(32767 - 6, 'x');
  const Case cases[] = {
      {"blanks, tabs and NULs around a level", "      \r\n\t\t\t\r\n" + std::string(3, '\0') + "\r\n10 60\r\n",
       CrLf({"", "", "", "10  108      "})},
      {"NULs inside words",
       std::string("1\0"
                   "0 6\0"
                   "0\r\n",
                   9),
       CrLf({"10  108      "})},
      {"a line of 32767 bytes", "10 60 " + longest_word, CrLf({"10  108 " + longest_word + "     "})},
  };
  for (const Case& c : cases) {
    Board board;
    board.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 13});
    board.Write("TIMELOG.OLD", ActivityBytes({}));
    board.Write("LIMITS.OLD", c.bytes);
    EXPECT_EQ(board.Run(kAt).status, 0) << c.name;
    EXPECT_EQ(board.Read("LIMITS.CTL"), c.limits_ctl) << c.name;
  }
}

// A time word of as many digits as a line holds fails the count, before the status line.
TEST(HostileLimitsOld, TimeWordOfALineOfDigits) {
  Board board;
  PrepareBoard(board);
  board.Write("LIMITS.OLD", "10 " + std::string(32767 - 3, '9') + "\r\n");
  const test::Snapshot before = board.Files();
  const RunResult run = board.Run(kAt);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, test::kClear + "ERROR READING LIMITS.OLD\n");
  EXPECT_EQ(board.Files(), before);
}

// A file beyond its size, or a line beyond the longest text, is refused under the stage of
// its reading before the roll-over or anything else changes a file; a size beyond the
// limit is refused without a byte read, a sparse file of 3 GiB included.
TEST(OversizedInput, RefusedBeforeAnyChange) {
  struct Case {
    std::string name;
    std::string file;
    std::string bytes;
    uint64_t sparseSize;  // 0: the bytes as they are; else they end in zeros to this size
    std::string message;
    std::string reason;
    bool read;  // whether the run read the file before refusing it; a size is refused unread
  };
  const std::string levels = "10 60\r\n";
  const std::string control = ControlBytes(DueNewPeriod());
  const Case cases[] = {
      {"a 40,000-byte line", "LIMITS.OLD", levels + std::string(40000, 'x') + "\r\n", 0,
       "ERROR READING LIMITS.OLD", "line 2 is longer than 32767 bytes", true},
      {"one byte over 4 MiB", "LIMITS.OLD", levels + std::string(4 * kMiB + 1 - levels.size(), ' '), 0,
       "ERROR READING LIMITS.OLD", "4194305 bytes is more than 4 MiB", false},
      {"a sparse file of 3 GiB", "LIMITS.OLD", levels, 3 * 1024 * kMiB, "ERROR READING LIMITS.OLD",
       "3221225472 bytes is more than 4 MiB", false},
      {"a crash-zeroed file", "LIMITS.OLD", std::string(100000, '\0'), 0, "ERROR READING LIMITS.OLD",
       "holds no levels", true},
      {"a control file of 100 KiB", "HOURGATE.CTL", control + std::string(100 * kKiB - control.size(), ' '), 0,
       "ERROR READING HOURGATE.CTL", "102400 bytes is more than 64 KiB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PrepareBoard(board);
    board.WriteControl(DueNewPeriod());
    board.Write(c.file, c.bytes);
    const test::Snapshot before = board.Files();
    if (c.sparseSize != 0) std::filesystem::resize_file(board.Path(c.file), c.sparseSize);
    test::RecordingFileSystem recording(board.fs());
    const RunResult run = board.Run(recording, kAt);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console, Stopped(c.message));
    EXPECT_EQ(run.errors, "hourgate: " + board.Path(c.file) + ": " + c.reason + "\n");
    const std::vector<std::string>& operations = recording.operations();
    const bool read = std::find(operations.begin(), operations.end(), "read " + board.Path(c.file)) != operations.end();
    EXPECT_EQ(read, c.read);
    if (c.sparseSize != 0) {
      EXPECT_EQ(std::filesystem::file_size(board.Path(c.file)), c.sparseSize);
      std::filesystem::resize_file(board.Path(c.file), c.bytes.size());
    }
    EXPECT_EQ(board.Files(), before);
  }
}

// Short and long activity logs at a new period, both files of the same size: the counts
// that a file does not hold read as 0 and the roll-over copies 71 bytes, zeros where the
// log ends, over the start of the snapshot, which keeps any bytes beyond.
TEST(HostileActivityLog, ShortAndLongLogs) {
  // At hour 23 on the 14th: 84 calls in the log's last count, 6 a day, no change; none
  // when the log ends before that count, and the whole range, +48.
  const std::string log = ActivityBytes({{23, 84}}, "bbs      ") + "b";
  const std::string snapshot = ActivityBytes({}, "old      ") + "o";
  struct Case {
    size_t size;
    std::string to;
  };
  const Case cases[] = {{0, " 108"}, {1, " 108"}, {70, " 60"}, {71, " 60"}, {72, " 60"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    Board board;
    board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 13, .periodIndex = 1});
    board.WriteLimits({"10 60"});
    board.Write("TIMELOG.BBS", log.substr(0, c.size));
    board.Write("TIMELOG.OLD", snapshot.substr(0, c.size));
    const RunResult run = board.Run(At(5, 14, 23));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::LineOf(board.Read("HOURGATE.TXT"), 7), "  TO:" + c.to);
    std::string rolled = log.substr(0, std::min<size_t>(c.size, 71));
    rolled.resize(71, '\0');
    EXPECT_EQ(board.Read("TIMELOG.OLD"), rolled + snapshot.substr(71, c.size > 71 ? c.size - 71 : 0));
    EXPECT_EQ(board.Read("TIMELOG.BBS"), log.substr(0, c.size));
  }
}

// Records each read asked of the file system, by file name.
class ReadRecorder : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;

  struct Request {
    uint64_t offset;
    size_t size;
  };
  std::map<std::string, std::vector<Request>> reads;

  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    const IoStatus status = FileSystemWrapper::Open(path, access, mode, handle);
    if (status.ok()) names_[handle] = std::filesystem::path(path).filename().string();
    return status;
  }
  IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size, size_t& got) override {
    reads[names_[handle]].push_back({offset, size});
    return FileSystemWrapper::Read(handle, offset, buffer, size, got);
  }

 private:
  std::map<FileHandle, std::string> names_;
};

std::string FirstBytes(const std::string& path, size_t count) {
  std::string bytes(count, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// Only the first 71 bytes of a 100 MB log are read.
TEST(HostileActivityLog, LogOf100Mb) {
  constexpr uintmax_t k100Mb = 100u << 20;
  Board board;
  board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 13, .periodIndex = 1});
  board.WriteLimits({"10 60"});
  const std::string log = ActivityBytes({{14, 84}}, "bbs      ");
  board.Write("TIMELOG.BBS", log);
  board.Write("TIMELOG.OLD", ActivityBytes({}, "old      "));
  for (const char* name : {"TIMELOG.BBS", "TIMELOG.OLD"})
    std::filesystem::resize_file(board.Path(name), k100Mb);

  ReadRecorder recorder(board.fs());
  const RunResult run = board.Run(recorder, kAt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(test::LineOf(board.Read("HOURGATE.TXT"), 7), "  TO: 60");  // 84 calls in 14 days
  for (const char* name : {"TIMELOG.BBS", "TIMELOG.OLD"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(recorder.reads[name].empty());
    for (const ReadRecorder::Request& read : recorder.reads[name]) {
      EXPECT_EQ(read.offset, 0u);
      EXPECT_EQ(read.size, 71u);
    }
    EXPECT_EQ(std::filesystem::file_size(board.Path(name)), k100Mb);
  }
  EXPECT_EQ(FirstBytes(board.Path("TIMELOG.OLD"), 72), log + '\0');
}

// A file or a trailing blank fails the first open and creates nothing.
TEST(HostileRaDirectory, FileOrTrailingBlank) {
  Board board;
  board.Write("ra-file", "not a directory");
  std::filesystem::create_directory(board.Path("ra"));
  PrepareBoard(board);
  for (const char* name : {"HOURGATE.CTL", "LIMITS.OLD", "LIMITS.CTL", "TIMELOG.OLD", "TIMELOG.BBS"}) {
    std::filesystem::rename(board.Path(name), std::filesystem::path(board.Path("ra")) / name);
  }
  struct Case {
    std::string name;
    std::string ra;
  };
  // The value is taken exactly: a trailing blank names another directory (on Windows the
  // blank goes, as cmd leaves it, and the value names the board).
  std::vector<Case> cases = {{"a file", board.Path("ra-file")}};
  if (platform::kDirectorySeparator == '/') cases.push_back({"trailing blank", board.Path("ra ")});
  for (const Case& c : cases) {
    const RunResult run = board.Run(test::EnvironmentWith("RA", c.ra), {}, kAt);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.console, Stopped("ERROR OPENING HOURGATE.CTL")) << c.name;
    EXPECT_EQ(board.dir().Names(), (Names{"HOURGATE.LCK", "ra", "ra-file"})) << c.name;
    EXPECT_EQ(board.Read("ra-file"), "not a directory") << c.name;
  }
  const RunResult run = board.Run(test::EnvironmentWith("RA", board.Path("ra")), {}, kAt);
  EXPECT_EQ(run.status, 0) << "the same board without the blank acts";
}

}  // namespace
}  // namespace hg::maintenance
