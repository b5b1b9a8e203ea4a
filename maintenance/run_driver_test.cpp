// Whole maintenance runs in-process over a board in a fresh directory: the worked example of
// the report, the RA directory, the hour gate and the run's clock, the lock found held, the
// order of the durable steps and the leftovers of a killed run.
#include "maintenance/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/platform.h"
#include "maintenance/period.h"
#include "maintenance/run_clock.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/held_lock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::DueNewPeriod;
using test::DueRun;
using test::EnvironmentWith;
using test::HasLine;
using test::ReportTranscript;
using test::RunResult;
using test::WriteBoard;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// The worked example of the report: 14:05:09 on May 14, weekly, range 1, and 42 calls at
// hour 14 over 14 days, an average of 3 and so a change of +24.
class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 13, .lastHour = 13});
    board_.WriteLimits({"10 60 100 200 400 800 1600", "20 90 100 200 400 800 1600",
                        "30 120 100 200 400 800 1600"});
    board_.Write("TIMELOG.OLD", ActivityBytes({{14, 42}}));
    board_.Write("TIMELOG.BBS", ActivityBytes({{14, 42}}));
  }

  Board board_;
  const LocalTime at_ = At(5, 14, 14, 5, 9);
};

// An acting run writes every file and the listing.
TEST_F(WorkedExample, ActingRun) {
  const RunResult run = board_.Run(at_);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, test::kClear +
                             "Standard Hourly Maintenence\n"
                             "\n"
                             "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\n"
                             "\n"
                             "Average use at 14:05:09 last Week was 3 calls per hour.\n"
                             "\n"
                             " 24 Min. added to Limits.ctl Using Range 48 \n"
                             "\n"
                             "FROM: 60 90 120\n"
                             "  TO: 84 114 144\n"
                             "\n");
  EXPECT_EQ(board_.Read("HOURGATE.TXT"),
            "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\r\n"
            "\r\n"
            "Average use at 14:05:09 last Week was 3 calls per hour.\r\n"
            "\r\n"
            " 24 Min. added to Limits.ctl Using Range 48 \r\n"
            "\r\n"
            "FROM: 60 90 120\r\n"
            "  TO: 84 114 144\r\n"
            "\r\n");
  EXPECT_EQ(board_.Read("HOURGATE.CTL"),
            " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\n");
  EXPECT_EQ(board_.Read("LIMITS.CTL"),
            "10  84 100 200 400 800 1600 \r\n"
            "20  114 100 200 400 800 1600 \r\n"
            "30  144 100 200 400 800 1600 \r\n");
  EXPECT_EQ(board_.dir().Names(), (Names{"HOURGATE.CTL", "HOURGATE.LCK", "HOURGATE.TXT", "LIMITS.CTL",
                                         "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD"}));
}

// Files are found whatever the case of their names.
TEST_F(WorkedExample, CaseOfFileNames) {
  for (const char* name :
       {"HOURGATE.CTL", "LIMITS.OLD", "LIMITS.CTL", "TIMELOG.OLD", "TIMELOG.BBS"}) {
    std::filesystem::rename(board_.Path(name), board_.Path(test::LowerCase(name)));
  }
  if (board_.dir().Names().front() == "HOURGATE.CTL") {
    GTEST_SKIP() << "this file system keeps no case apart in names";
  }
  EXPECT_EQ(board_.Run(at_).status, 0);
  EXPECT_EQ(board_.dir().Names(), (Names{"HOURGATE.LCK", "HOURGATE.TXT", "hourgate.ctl", "limits.ctl",
                                         "limits.old", "timelog.bbs", "timelog.old"}));
  EXPECT_EQ(test::LineOf(board_.Read("hourgate.ctl"), 6), " 14 ");
}

// Names in capitals or in lower case are found without a listing; names in another case
// take one listing for the whole run.
TEST(DirectoryListings, AtMostOne) {
  struct Case {
    const char* name;
    std::string (*respell)(std::string);
    long listings;
  };
  const Case cases[] = {
      {"capitals", [](std::string name) { return name; }, 0},
      {"lower case", test::LowerCase, 0},
      {"mixed case", [](std::string name) { return name.substr(0, 1) + test::LowerCase(name.substr(1)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 13, .lastHour = 13});
    board.WriteLimits({"10 60 100 200 400 800 1600"});
    board.Write("TIMELOG.OLD", ActivityBytes({{14, 42}}));
    board.Write("TIMELOG.BBS", ActivityBytes({{14, 42}}));
    board.Write("HOURGATE.TXT", "the previous report\r\n");
    for (const char* name : {"HOURGATE.CTL", "HOURGATE.LCK", "HOURGATE.TXT", "LIMITS.OLD", "LIMITS.CTL",
                             "TIMELOG.OLD", "TIMELOG.BBS"}) {
      std::filesystem::rename(board.Path(name), board.Path(c.respell(name)));
    }
    test::RecordingFileSystem recording(board.fs());
    EXPECT_EQ(board.Run(recording, At(5, 14, 14, 5, 9)).status, 0);
    const Names& ops = recording.operations();
    // Where names in any case are the same file, the capitals find every one of them.
    const bool case_blind = std::filesystem::exists(board.Path("HOURGATE.CTL"));
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "list " + board.dir().path()), case_blind ? 0 : c.listings);
    EXPECT_EQ(board.dir().Names().size(), 7u) << "every file found, none made beside it";
  }
}

// A missing RA variable asks for the directory.
TEST_F(WorkedExample, MissingRaVariable) {
  const RunResult run =
      board_.Run(EnvironmentWith("RA", ""), {"  " + board_.dir().path() + "  "}, at_);
  EXPECT_EQ(run.status, 0);
  const std::string prompt = "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA ";
  EXPECT_EQ(run.console.substr(0, test::kClear.size() + prompt.size()), test::kClear + prompt);
  EXPECT_EQ(run.console.substr(test::kClear.size() + prompt.size()),
            "  " + board_.dir().path() + "  \n" +
                ReportTranscript("Standard Hourly Maintenence",
                                 "Average use at 14:05:09 last Week was 3 calls per hour.",
                                 " 24 Min. added to Limits.ctl Using Range 48 ", " 60 90 120",
                                 " 84 114 144"));
}

// RA as cmd sets it, in quotes or with blanks left at its end, names the board on Windows;
// elsewhere the value is the directory exactly, and names none.
TEST_F(WorkedExample, RaVariableAsCmdSetsIt) {
  const bool windows = platform::kDirectorySeparator == '\\';
  const std::string dir = board_.dir().path();  // ends in a separator
  const std::string bare = dir.substr(0, dir.size() - 1);
  const std::string sep(1, platform::kDirectorySeparator);
  for (const std::string& ra : {"\"" + bare + "\"", bare + "  ", "\"" + dir + "\" ", dir + " "}) {
    SCOPED_TRACE(ra);
    board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 13, .lastHour = 13});
    const RunResult run = board_.Run(EnvironmentWith("RA", ra), {}, at_);
    if (windows) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.console, test::kClear + ReportTranscript("Standard Hourly Maintenence",
                                                             "Average use at 14:05:09 last Week was 3 calls per hour.",
                                                             " 24 Min. added to Limits.ctl Using Range 48 ",
                                                             " 60 90 120", " 84 114 144"));
      EXPECT_EQ(test::LineOf(board_.Read("LIMITS.CTL"), 0), "10  84 100 200 400 800 1600 ");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(HasLine(run.console, "ERROR OPENING HOURGATE.CTL")) << run.console;
      EXPECT_EQ(run.errors.rfind("hourgate: " + ra + sep + ": ", 0), 0u) << run.errors;
    }
  }
}

// Input ending at the prompt touches no file.
TEST_F(WorkedExample, InputEndingAtThePrompt) {
  const test::Snapshot before = board_.Files();
  const RunResult run = board_.Run(test::MapEnvironment(), {}, at_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, test::kClear +
                             "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA \n"
                             "HOURGATE: input ended before the RA directory was given\n");
  EXPECT_EQ(board_.Files(), before);
}

// The directory is ended with one separator.
TEST(ResolveRaDirectory, OneSeparator) {
  const std::string sep(1, platform::kDirectorySeparator);
  const bool windows = platform::kDirectorySeparator == '\\';
  struct Case {
    std::optional<std::string> variable;
    std::vector<std::string> typed;
    std::string directory;
  };
  const Case cases[] = {
      {"C:", {}, "C:" + sep},
      {"/srv/bbs" + sep, {}, "/srv/bbs" + sep},
      {" ra ", {}, (windows ? " ra" : " ra ") + sep},  // blanks ending it gone on Windows
      {"\"C:\"", {}, (windows ? "C:" : "\"C:\"") + sep},  // quotes around it too
      {std::nullopt, {"\"C: \""}, "C: " + sep},  // a typed answer by the prompt's rule
      {" ", {"ra"}, (windows ? "ra" : " ") + sep},  // on Windows blanks alone name nothing
      {std::nullopt, {"D:" + sep + "RA"}, "D:" + sep + "RA" + sep},
      {"", {"ra"}, "ra" + sep},
      {std::nullopt, {""}, sep},  // an empty answer is not asked again
  };
  for (const Case& c : cases) {
    const test::MapEnvironment environment =
        c.variable ? EnvironmentWith("RA", *c.variable) : test::MapEnvironment();
    test::RecordingConsole console(c.typed);
    EXPECT_EQ(ResolveRaDirectory(console, environment), c.directory);
  }
}

// A directory named with terminal codes is shown in the reason as \xNN; the screen's line
// is the stage's own.
TEST_F(WorkedExample, DirectoryNameShownEscaped) {
  const std::string ra = board_.Path("\x1b]2;PWNED\a\x1b[2J");
  const RunResult run = board_.Run(EnvironmentWith("RA", ra), {}, at_);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasLine(run.console, "ERROR OPENING HOURGATE.CTL"));
  EXPECT_EQ(run.errors.find_first_of("\x1b\a"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.rfind("hourgate: " + board_.Path("\\x1B]2;PWNED\\x07\\x1B[2J"), 0), 0u) << run.errors;
}

// The variable is looked up by its exact name.
TEST(ResolveRaDirectory, ExactVariableName) {
  test::RecordingConsole console({"typed"});
  EXPECT_EQ(ResolveRaDirectory(console, EnvironmentWith("ra", "lower")),
            "typed" + std::string(1, platform::kDirectorySeparator));
}

class HourGate : public ::testing::Test {
 protected:
  void SetUp() override {
    // Index 1 is not due on the days these runs fall on, so no run begins a period.
    board_.WriteControl(
        {.period = 1, .range = 1, .lastMonth = 5, .lastDay = 3, .lastHour = 14, .periodIndex = 1});
    board_.WriteLimits({"10 60"});
  }

  Board board_;
  const std::string nothing_to_do_ =
      test::kClear +
      "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\n"
      "\n"
      "Nothing to do ... This is the same hour as the last change !\n"
      "\n";
};

// The same hour on any day reads only the control file, under the lock.
TEST_F(HourGate, SameHourAnyDay) {
  for (const LocalTime& at : {At(5, 3, 14, 59, 59), At(5, 20, 14), At(9, 1, 14, 0, 0)}) {
    const test::Snapshot before = board_.Files();
    test::RecordingFileSystem recording(board_.fs());
    const RunResult run = board_.Run(recording, at);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, nothing_to_do_);
    EXPECT_EQ(board_.Files(), before);
    const std::string control = board_.Path("HOURGATE.CTL");
    const std::string lock = board_.Path("HOURGATE.LCK");
    EXPECT_EQ(recording.operations(),
              (Names{"kind " + lock, "open-update " + lock, "lock " + lock, "kind " + control, "open-read " + control,
                     "size " + control, "read " + control, "close " + control, "close " + lock}));
  }
}

// Another hour acts.
TEST_F(HourGate, AnotherHour) {
  const RunResult run = board_.Run(At(5, 3, 15));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console.substr(0, test::kClear.size() + 28), test::kClear + "Standard Hourly Maintenence\n");
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.CTL"), 6), " 15 ");
}

// Setup's hour 0 stops a first run in the first hour of the day.
TEST_F(HourGate, SetupsHourZero) {
  board_.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 3});
  EXPECT_EQ(board_.Run(At(5, 3, 0, 30)).console, nothing_to_do_);
  EXPECT_EQ(board_.Run(At(5, 3, 1, 0)).status, 0);
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.CTL"), 6), " 1 ");
}

// A time rounded to the next hour counts as that hour.
TEST_F(HourGate, RoundedToTheNextHour) {
  EXPECT_EQ(board_.Run(At(5, 3, 13, 59, 59, 60)).console, nothing_to_do_);
  EXPECT_NE(board_.Run(At(5, 3, 13, 59, 59, 49)).console, nothing_to_do_);
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.CTL"), 6), " 13 ");
}

// The last half second of the day is hour 24, with no calls.
TEST_F(HourGate, LastHalfSecondOfTheDay) {
  board_.Write("TIMELOG.OLD", ActivityBytes({{23, 500}, {0, 500}}));
  const RunResult run = board_.Run(At(5, 3, 23, 59, 59, 50));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.console,
      test::kClear + ReportTranscript("Standard Hourly Maintenence",
                                "Average use at 24:00:00 last Week was 0 calls per hour.",
                                " 48 Min. added to Limits.ctl Using Range 48 ", " 60", " 108"));
  EXPECT_EQ(board_.Read("HOURGATE.CTL"),
            " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 3 \r\n 24 \r\n 1 \r\n");
  EXPECT_EQ(board_.Run(At(5, 4, 0, 0, 0, 10)).status, 0);
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.CTL"), 6), " 0 ");
}

// A run near the turn of an hour keeps its starting hour.
TEST_F(HourGate, NearTheTurnOfAnHour) {
  const RunResult run = board_.Run(
      {At(5, 3, 13, 59, 58), At(5, 3, 13, 59, 58), At(5, 3, 13, 59, 58), At(5, 3, 14, 0, 3)});
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.TXT"), 2),
            "Average use at 14:00:03 last Week was 0 calls per hour.");
  EXPECT_EQ(test::LineOf(board_.Read("HOURGATE.CTL"), 6), " 13 ");
  EXPECT_EQ(run.status, 0);
}

// The month, day and hour come from three readings.
TEST(RunClock, ThreeReadings) {
  test::FixedClock clock({At(1, 31, 23, 59, 59), At(2, 1, 0, 0, 0), At(2, 1, 0, 0, 1)});
  EXPECT_EQ(CaptureRunClock(clock), (RunClock{1, 1, 0}));
}

// Whole runs in-process over boards set up as sysops set them up: the lock found held, the
// order of the durable steps, leftovers of a killed run.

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
  EXPECT_EQ(held.operations(), (Names{"kind " + lock, "open-update " + lock, "close " + lock}));
  EXPECT_EQ(run.errors, "hourgate: " + lock + ": held by another run; waiting up to 30 s\n" +
                            "hourgate: " + lock + ": held by another run for 30 seconds\n");
}

// A lock let go after a few seconds: the wait is told once, and the run then acts.
TEST(BoardLockHeld, WaitingTold) {
  Board board;
  WriteBoard(board, DueNewPeriod(1));
  test::LockHeldFor held(board.fs(), std::chrono::seconds(5));
  const RunResult run = board.Run(held, At(5, 14, 14));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "hourgate: " + board.Path("HOURGATE.LCK") + ": held by another run; waiting up to 30 s\n");
  EXPECT_NE(run.console.find("New Period"), std::string::npos) << run.console;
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
  ASSERT_LT(new_limits, hour_done);  // both found, and the limits first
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

}  // namespace
}  // namespace hg::maintenance
