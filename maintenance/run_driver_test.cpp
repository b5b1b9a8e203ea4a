#include "maintenance/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "common/console.h"
#include "common/files.h"
#include "common/platform.h"
#include "maintenance/run_clock.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::ChangedFiles;
using test::CrLf;
using test::DueNewPeriod;
using test::DueRun;
using test::EnvironmentWith;
using test::ReportFile;
using test::ReportTranscript;
using test::RunResult;
using Names = std::vector<std::string>;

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
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(board_.Path(name), board_.Path(lower));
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
      {"lower case",
       [](std::string name) {
         for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return name;
       },
       0},
      {"mixed case",
       [](std::string name) {
         for (size_t i = 1; i < name.size(); ++i)
           name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
         return name;
       },
       1},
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
  struct Case {
    std::optional<std::string> variable;
    std::vector<std::string> typed;
    std::string directory;
  };
  const Case cases[] = {
      {"C:", {}, "C:" + sep},
      {"/srv/bbs" + sep, {}, "/srv/bbs" + sep},
      {" ra ", {}, " ra " + sep},  // taken exactly, blanks included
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
    EXPECT_EQ(recording.operations(), (Names{"open-update " + lock, "lock " + lock, "open-read " + control,
                                             "read " + control, "close " + control, "close " + lock}));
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
      {"short control file", [](Board& b) { b.Write("hourgate.ctl", " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n"); },
       "ERROR READING HOURGATE.CTL", "hourgate.ctl", "ends after 5 of 8 values"},
      {"period beyond 255", Control(WithPeriod(DueRun(), 300)), "ERROR READING HOURGATE.CTL", "HOURGATE.CTL",
       "period 300 is below 0 or above 255"},
      {"time word beyond 16 bits", [](Board& b) { b.Write("LIMITS.OLD", CrLf({"10 60", "20 90", "30 40000"})); },
       "ERROR READING LIMITS.OLD", "LIMITS.OLD", "line 3: 40000 is beyond -32768..32767"},
      {"no days to average over", Control(ZeroDivisor(1, 1)), "ERROR READING TIMELOG.OLD", "TIMELOG.OLD",
       "no days to average over (divisor 0)"},
      {"directory in the place of LIMITS.CTL",
       [](Board& b) {
         std::filesystem::remove(b.Path("LIMITS.CTL"));
         std::filesystem::create_directory(b.Path("LIMITS.CTL"));
       },
       "ERROR OPENING LIMITS.CTL", "LIMITS.CTL", "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteControl(DueRun());
    board.WriteLimits({"10 60"});
    if (c.file == "hourgate.ctl") std::filesystem::remove(board.Path("HOURGATE.CTL"));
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
    board.WriteControl(DueRun());
    board.WriteLimits({"10 60"});
    board.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}));
    board.Write("TIMELOG.BBS", ActivityBytes({{14, 20}}));
    c.prepare(board);
    for (const std::string& name : board.dir().Names()) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
      std::filesystem::rename(board.Path(name), board.Path(lower));
    }
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.console.ends_with(c.message + "\n")) << run.console;
    const std::string found = ResolveFileName(board.fs(), board.Path(c.file));
    EXPECT_EQ(run.errors, "hourgate: " + found + ": " + c.reason + "\n");
  }
}

// A missing RA directory creates nothing.
TEST(RunFailure, MissingRaDirectory) {
  Board board;
  const std::string missing = board.Path("missing");
  const RunResult run = board.Run(EnvironmentWith("RA", missing), {}, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, test::kClear + "ERROR OPENING HOURGATE.CTL\n");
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
    std::filesystem::remove(board.Path("LIMITS.CTL"));
    std::filesystem::create_directory(board.Path("LIMITS.CTL"));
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

}  // namespace
}  // namespace hg::maintenance
