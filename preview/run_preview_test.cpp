#include "preview/run_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/platform.h"
#include "preview/listing.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/map_environment.h"
#include "tests/support/preview_fixture.h"

namespace hg::preview {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::CrLf;
using test::EnvironmentWith;
using test::HasLine;
using test::RunView;
using test::ViewRun;

// A board after an acting run at 10:05 on May 14, weekly in range 1 (48 minutes in steps
// of 8), with the second week's period still due. The calls counted per hour: 1 at hour 3
// (TIMELOG.OLD holds FF FF there), 14 at hour 9, 42 at hour 14, all growth of TIMELOG.BBS,
// and 100 at hour 20, where TIMELOG.BBS has not grown and TIMELOG.OLD's count stands.
ControlSettings ExampleSettings() {
  // Index 1 on day 14 is what leaves the weekly period due. Fields that are not named keep their
  // defaults, so tests that need a switch set it on a copy.
  return {.period = 1, .range = 1, .lastMonth = 5, .lastDay = 14, .lastHour = 10, .periodIndex = 1};
}

// Hour 3 gives 0 - (-1) = 1 in 16-bit arithmetic. Hour 4 gives -5, which is not above 0, so the 0
// of TIMELOG.OLD counts. Hour 9 gives 19 - 5 = 14, and hour 20 gives 100 - 100 = 0, so the old 100
// counts. The limits have lines of seven, four, two and no words, to show how short lines are
// written.
void PrepareExample(Board& board, const ControlSettings& settings = ExampleSettings()) {
  board.WriteControl(settings);
  board.WriteLimits({"10 60 100 200 400 800 1600", "20 90 200 400", "30 80", ""});
  board.Write("TIMELOG.OLD", ActivityBytes({{3, -1}, {9, 5}, {20, 100}}, "05-07-24 "));
  board.Write("TIMELOG.BBS",
              ActivityBytes({{3, 0}, {4, -5}, {9, 19}, {14, 42}, {20, 100}}, "05-14-24 "));
}

// Half past ten lies in the hour of the last change, so on the unchanged example hour 10 is barred
// and hour 11 is next.
const LocalTime kNow = At(5, 14, 10, 30);

class Example : public ::testing::Test {
 protected:
  void SetUp() override { PrepareExample(board_); }
  // The blank line after the heading is included here, so expected texts continue directly with
  // the first setting or sentence.
  std::string Heading(const std::string& what) const {
    return "HOURGATE " + what + " in " + board_.dir().path() + "\n\n";
  }
  Board board_;
};

// The table of today marks the next acting hour.
TEST_F(Example, TableOfToday) {
  const ViewRun run = RunView(board_, {}, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            Heading("on May 14") +
                "Period        weekly\n"
                "New period    begins with the run in hour 11:\n"
                "              \"New Period .. Update TIMELOG.BBS\"\n"
                "K-byte words  kept as they are\n"
                "Calls         TIMELOG.BBS less TIMELOG.OLD where above 0, else TIMELOG.OLD\n"
                "Days          14, the day of the month\n"
                "Change        48 - 8 x average (range 1); average = calls / 14, at most 12\n"
                "\n"
                "Hour   Calls  Average  Change  Calls per hour\n"
                "   0       0        0     +48\n"
                "   1       0        0     +48\n"
                "   2       0        0     +48\n"
                "   3       1        0     +48  #\n"
                "   4       0        0     +48\n"
                "   5       0        0     +48\n"
                "   6       0        0     +48\n"
                "   7       0        0     +48\n"
                "   8       0        0     +48\n"
                "   9      14        1     +40  #######\n"
                "= 10       0        0    none\n"
                "* 11       0        0     +48\n"
                "  12       0        0     +48\n"
                "  13       0        0     +48\n"
                "  14      42        3     +24  ###################\n"
                "  15       0        0     +48\n"
                "  16       0        0     +48\n"
                "  17       0        0     +48\n"
                "  18       0        0     +48\n"
                "  19       0        0     +48\n"
                "  20     100        7      -8  ############################################\n"
                "  21       0        0     +48\n"
                "  22       0        0     +48\n"
                "  23       0        0     +48\n"
                "\n"
                "* the hour HOURGATE acts in next\n"
                "= the hour of the last change: a run in it does nothing\n"
                "A run is taken to come in each hour from the one marked *. The hours\n"
                "after hour 11, whose run begins the new period, are shown from the files\n"
                "that run leaves, with no new calls; earlier hours as the files are now.\n"
                "hgview --hour H lists the LIMITS.CTL that a run in hour H writes.\n");
}

// The hour's listing shows each line below its line of LIMITS.OLD.
TEST_F(Example, HourListing) {
  // June 3: the month has changed, so the days are 3 and the 31 of May less index 1.
  const ViewRun run = RunView(board_, {"--month", "6", "--day=3", "--hour", "20"}, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            Heading("in hour 20 of June 3") +
                "Period        weekly\n"
                "New period    not on this day\n"
                "K-byte words  kept as they are\n"
                "Calls         TIMELOG.BBS less TIMELOG.OLD where above 0, else TIMELOG.OLD\n"
                "Days          33: day 3, plus the 31 days of month 5 less period index 1\n"
                "Change        48 - 8 x average (range 1); average = calls / 33, at most 12\n"
                "Hour 20       100 calls, average 3, change +24 minutes\n"
                "\n"
                "The LIMITS.CTL that a run in hour 20 writes, line by line below LIMITS.OLD:\n"
                "\n"
                "Line 1: time 60 becomes 84\n"
                "  LIMITS.OLD  10 60 100 200 400 800 1600\n"
                "  LIMITS.CTL  10  84 100 200 400 800 1600 \n"
                "\n"
                "Line 2: time 90 becomes 114\n"
                "  LIMITS.OLD  20 90 200 400\n"
                "  LIMITS.CTL  20  114 200 400    \n"
                "\n"
                "Line 3: time 80 becomes 104\n"
                "  LIMITS.OLD  30 80\n"
                "  LIMITS.CTL  30  104      \n"
                "\n"
                "Line 4: no words, so no level: written empty\n"
                "  LIMITS.OLD  \n"
                "  LIMITS.CTL  \n");
}

// The hour's listing names the floor that kept a line.
TEST_F(Example, FloorThatKeptALine) {
  // Today's 14 days turn the same 100 calls into a cut, where the 33 days of the test above gave a
  // rise. A cut is needed here, because a rise never meets a floor.
  const ViewRun run = RunView(board_, {"--hour", "20"}, kNow);  // today: change -8
  EXPECT_EQ(run.status, 0);
  // The heading writes "hour 20" in lower case, so the search finds the line of figures. If that
  // line were absent, substr would throw and the test would fail there.
  const std::string listing = run.out.substr(run.out.find("Hour 20"));
  EXPECT_EQ(listing,
            "Hour 20       100 calls, average 7, change -8 minutes\n"
            "\n"
            "The LIMITS.CTL that a run in hour 20 writes, line by line below LIMITS.OLD:\n"
            "\n"
            "Line 1: time 60 kept: 60 - 8 = 52 is below 60, its own old time\n"
            "  LIMITS.OLD  10 60 100 200 400 800 1600\n"
            "  LIMITS.CTL  10  60 100 200 400 800 1600 \n"
            "\n"
            "Line 2: time 90 becomes 82\n"
            "  LIMITS.OLD  20 90 200 400\n"
            "  LIMITS.CTL  20  82 200 400    \n"
            "\n"
            "Line 3: time 80 kept: 80 - 8 = 72 is below 90, the old time of line 2\n"
            "  LIMITS.OLD  30 80\n"
            "  LIMITS.CTL  30  80      \n"
            "\n"
            "Line 4: no words, so no level: written empty\n"
            "  LIMITS.OLD  \n"
            "  LIMITS.CTL  \n");
}

// The floor passes over a line without words to the nearest line above with words, and is
// named.
TEST(HourListing, FloorBelowABlankLine) {
  Board board;
  PrepareExample(board);
  board.WriteLimits({"10 60", " \t", "20 50"});
  const ViewRun run = RunView(board, {"--hour", "20"}, kNow);  // change -8
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Line 3: time 50 kept: 50 - 8 = 42 is below 60, the old time of line 1\n"),
            std::string::npos)
      << run.out;
}

// A line left as written is listed with the reason it is no level, and the floor passes over
// it.
TEST(HourListing, LinesLeftAsWritten) {
  Board board;
  PrepareExample(board);
  board.WriteLimits({"10 60", "; the sysop's note", "20\t3O", "30", "40 50"});
  const ViewRun run = RunView(board, {"--hour", "20"}, kNow);  // change -8
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(run.out.find("Line 2")),
            "Line 2: a comment, so no level: left as written\n"
            "  LIMITS.OLD  ; the sysop's note\n"
            "  LIMITS.CTL  ; the sysop's note\n"
            "\n"
            "Line 3: time \"3O\" is not a whole number, so no level: left as written\n"
            "  LIMITS.OLD  20\t3O\n"
            "  LIMITS.CTL  20\t3O\n"
            "\n"
            "Line 4: no time word, so no level: left as written\n"
            "  LIMITS.OLD  30\n"
            "  LIMITS.CTL  30\n"
            "\n"
            "Line 5: time 50 kept: 50 - 8 = 42 is below 60, the old time of line 1\n"
            "  LIMITS.OLD  40 50\n"
            "  LIMITS.CTL  40  50      \n");
}

// The hour of the last change does nothing.
TEST_F(Example, HourOfTheLastChange) {
  // The last change was on May 14 and the view is of May 20: the same hour on a later day is still
  // barred. The month is not given and comes from the clock.
  const ViewRun run = RunView(board_, {"--hour", "10", "--day", "20"}, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            Heading("in hour 10 of May 20") +
                "A run in hour 10 does nothing: HOURGATE.CTL names hour 10 as the hour of the\n"
                "last change. LIMITS.CTL stays as it is until a run in another hour has acted.\n");
}

// The K-byte words follow the new time, and control characters show as \xNN, a tab as it is.
TEST(HourListing, KbyteWordsAndEscapes) {
  Board board;
  ControlSettings settings = ExampleSettings();
  settings.range = 5;  // no change at any hour
  settings.kbyteSwitch = 1;
  PrepareExample(board, settings);
  board.WriteLimits({"1\t60 x", "\x1b[2J 30"});
  const ViewRun run = RunView(board, {"--hour", "14"}, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("K-byte words  recomputed from the new time\n"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.find("Hour 14")),
            "Hour 14       42 calls, average 3, change 0 minutes\n"
            "\n"
            "The LIMITS.CTL that a run in hour 14 writes, line by line below LIMITS.OLD:\n"
            "\n"
            "Line 1: time 60 stays\n"
            "  LIMITS.OLD  1\t60 x\n"
            "  LIMITS.CTL  1  60  55  220  440  880  1760 \n"
            "\n"
            "Line 2: time 30 stays\n"
            "  LIMITS.OLD  \\x1B[2J 30\n"
            "  LIMITS.CTL  \\x1B[2J  30  25  100  200  400  800 \n");
}

// Every acting run refuses a LIMITS.OLD with no level, so hgview shows no listing of it.
TEST(HourListing, LimitsOldWithNoLevel) {
  // A file with no lines and a file with only blank lines are refused alike.
  for (const std::vector<std::string>& lines : {std::vector<std::string>{}, std::vector<std::string>{"", " \t"}}) {
    Board board;
    PrepareExample(board);
    board.WriteLimits(lines);
    // The day table shows no line of the limits, yet it is refused as well. Standard output stays
    // empty, so the limits must be checked before anything is printed.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--hour", "9"}, std::vector<std::string>{"--levels"}, std::vector<std::string>{}}) {
      const ViewRun run = RunView(board, arguments, kNow);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "hgview: " + board.Path("LIMITS.OLD") + ": holds no levels\n");
    }
  }
}

// With the delete switch on, TIMELOG.OLD alone counts and no TIMELOG.BBS is needed.
TEST(DayTable, DeleteSwitchOn) {
  // TIMELOG.BBS is removed after the example is prepared, so a view that still opened it would
  // show a note or a fault instead of a clean run.
  Board board;
  ControlSettings settings = ExampleSettings();
  settings.deleteSwitch = 1;
  PrepareExample(board, settings);
  std::filesystem::remove(board.Path("TIMELOG.BBS"));
  const ViewRun run = RunView(board, {}, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Taken alone, FF FF is unsigned: 65535 / 14 is far above 12, so the average is held at 12 and
  // the change is 48 - 96 = -48. Hour 9 has only the 5 old calls, average 0, and still shows one
  // bar mark. Hour 14 had its calls in TIMELOG.BBS alone and drops to 0.
  for (const std::string& line :
       {std::string("              \"New Period .. Copy and Delete TIMELOG.BBS\"\n"),
        std::string("Calls         TIMELOG.OLD alone (TIMELOG.BBS is deleted at each new period)\n"),
        // FF FF is RA's count of 65 535 calls: the busiest hour, whose bar the others scale to.
        "   3   65535       12     -48  " + std::string(kBarWidth, '#') + "\n",
        std::string("   9       5        0     +48  #\n"), std::string("  14       0        0     +48\n")}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

// The next acting hour is marked only in today's table.
TEST(DayTable, NextActingHour) {
  // Each case fixes the clock and the options, and names the text that proves where the mark went
  // or why there is none.
  struct Case {
    LocalTime now;
    std::vector<std::string> arguments;
    std::string marked;  // the row with the mark, or the note when none is
  };
  // The clock is rounded to the nearest second before its hour is taken, so the last half second
  // of an hour counts as the next one. At 23:59:59.50 this passes midnight and leaves no hour.
  // Naming today's date through the options still counts as today, while the same day number in
  // another month does not.
  const Case cases[] = {
      {At(5, 14, 9, 59, 59, 49), {}, "*  9      14        1     +40  #######\n"},
      {At(5, 14, 9, 59, 59, 50), {}, "= 10       0        0    none\n* 11"},  // rounds to 10:00
      {At(5, 14, 10, 0), {"--month", "5", "--day", "14"}, "* 11       0        0     +48\n"},
      {At(5, 14, 23, 5), {}, "* 23       0        0     +48\n"},
      {At(5, 14, 23, 59, 59, 50), {}, "No hour of this day is left for HOURGATE to act in.\n"},
      {At(5, 15, 9), {"--day", "14"}, "No hour is marked as next: this day is not today.\n"},
      {At(6, 14, 9), {"--month", "5"}, "No hour is marked as next: this day is not today.\n"},
  };
  for (const Case& c : cases) {
    Board board;
    PrepareExample(board);
    const ViewRun run = RunView(board, c.arguments, c.now);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(c.marked), std::string::npos) << c.marked << "\n" << run.out;
    // The star and its line in the legend appear together or not at all. The search for "* "
    // therefore comes up empty exactly in the cases that expect a "No hour" note.
    EXPECT_EQ(run.out.find("* ") == std::string::npos, c.marked.starts_with("No hour"));
  }
}

// No hour is left after the last hour was acted in.
TEST(DayTable, NoHourLeft) {
  // Hour 23 is both the current hour and the barred one, and no later hour of the day remains, so
  // the note takes the place of a mark.
  Board board;
  ControlSettings settings = ExampleSettings();
  settings.lastHour = 23;
  PrepareExample(board, settings);
  const ViewRun run = RunView(board, {}, At(5, 14, 23, 30));
  EXPECT_NE(run.out.find("= 23       0        0    none\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nNo hour of this day is left for HOURGATE to act in.\n"),
            std::string::npos);
}

// The directory comes from --dir, else from RA (as the platform reads it), ended with a
// separator.
TEST(Directory, DirElseRa) {
  Board board;
  PrepareExample(board);
  std::string bare = board.dir().path();
  bare.pop_back();
  const std::string heading = "HOURGATE on May 14 in " + board.dir().path() + "\n";
  const test::MapEnvironment elsewhere = EnvironmentWith("RA", "/no/such/board");
  const test::MapEnvironment bare_ra = EnvironmentWith("RA", bare);
  EXPECT_TRUE(
      RunView(board, board.fs(), elsewhere, {"--dir", bare}, kNow).out.starts_with(heading));
  EXPECT_TRUE(RunView(board, board.fs(), bare_ra, {}, kNow).out.starts_with(heading));
  // RA as cmd sets it, in quotes and with a blank left after them, names the board on Windows.
  const test::MapEnvironment quoted_ra = EnvironmentWith("RA", "\"" + bare + "\" ");
  EXPECT_EQ(RunView(board, board.fs(), quoted_ra, {}, kNow).out.starts_with(heading),
            platform::kDirectorySeparator == '\\');
}

// Files are found whatever the case of their names.
TEST(Directory, CaseOfFileNames) {
  // The first view is taken under the usual names, before the files are renamed, and serves as the
  // expected text.
  Board board;
  PrepareExample(board);
  const ViewRun upper = RunView(board, {"--hour", "20"}, kNow);
  for (const char* name : {"HOURGATE.CTL", "LIMITS.OLD", "TIMELOG.OLD", "TIMELOG.BBS"}) {
    std::filesystem::rename(board.Path(name), board.Path(test::LowerCase(name)));
  }
  // Equal output also means that the listing goes on calling the files by their upper-case names,
  // whatever the directory holds.
  const ViewRun lower = RunView(board, {"--hour", "20"}, kNow);
  EXPECT_EQ(lower.status, 0) << lower.err;
  EXPECT_EQ(lower.out, upper.out);
}

// Help and version go to the console and read no file.
TEST(Options, HelpAndVersion) {
  // With no files on the board and no RA in the environment, these options must be answered before
  // a directory is looked for.
  Board board;  // empty: nothing to read
  const test::MapEnvironment none;
  const ViewRun help = RunView(board, board.fs(), none, {"--help"}, kNow);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(
      "Usage: hgview [--dir DIR] [--month M] [--day D] [--hour H | --levels] [--csv]\n"));
  EXPECT_EQ(help.err, "");
  // An abbreviation is accepted once it fits a single option: --he can only be --help, while --h
  // also fits --hour and is refused in the test below.
  for (const char* other : {"-h", "--he"}) {
    EXPECT_EQ(RunView(board, board.fs(), none, {other}, kNow).out, help.out) << other;
  }
  // A valid option before --version does not get in its way.
  const ViewRun version = RunView(board, board.fs(), none, {"--day", "3", "--version"}, kNow);
  EXPECT_EQ(version.status, 0);
  // HG_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_EQ(version.out,
            "hgview (HOURGATE) " HG_VERSION
            "\nCopyright (c) the HOURGATE developers; licensed under the MIT License\n");
  EXPECT_EQ(version.err, "");
}

// Faults are named on the error console, with status 2.
TEST(Options, Faults) {
  // The message is the middle of the error text; the program's name before it and the pointer to
  // --help after it are added in the loop.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Abbreviated options are reported by their full names. A sign before a number is refused even
  // where the value would fit, as in +7. An empty value and a missing value give different
  // messages, and an unknown option is a fault even after --help, so the whole line is read before
  // help is given.
  const Case cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--h"}, "option '--h' is ambiguous; possibilities: '--hour' '--help'"},
      {{"--lev", "--ho=3"}, "--levels and --hour cannot be given together"},
      {{"board"}, "unexpected argument 'board'"},
      {{"--hour", "24"}, "--hour: '24' is not an hour from 0 to 23"},
      {{"--hour=-1"}, "--hour: '-1' is not an hour from 0 to 23"},
      {{"--hour", "+7"}, "--hour: '+7' is not an hour from 0 to 23"},
      {{"--month", "0"}, "--month: '0' is not a month from 1 to 12"},
      {{"--month", "99999"}, "--month: '99999' is not a month from 1 to 12"},
      {{"--day="}, "--day: '' is not a day of the month from 1 to 31"},
      {{"--day"}, "--day needs a value"},
      {{"--dir="}, "--dir: the directory is empty"},
      {{"--version=2"}, "--version takes no value"},
      {{"--help", "--frob"}, "unknown option '--frob'"},
      {{"--month", "2", "--day", "30"}, "month 2 has no day 30"},
      {{"--month", "4"}, "month 4 has no day 31"},  // today is the 31st
  };
  // The clock is set to May 31 so that --month 4 alone asks for April 31: the day is filled in
  // from today and checked against the chosen month.
  for (const Case& c : cases) {
    Board board;
    PrepareExample(board);
    const ViewRun run = RunView(board, c.arguments, At(5, 31, 12));
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "hgview: " + c.message + "\nTry 'hgview --help' for more information.\n");
  }
}

// No directory at all is a fault of the command line.
TEST(Options, NoDirectoryAtAll) {
  Board board;
  PrepareExample(board);
  // An RA that is set but empty counts as no RA at all, so both environments must give the same
  // message.
  for (const test::MapEnvironment& environment : {test::MapEnvironment(), EnvironmentWith("RA", "")}) {
    const ViewRun run = RunView(board, board.fs(), environment, {}, kNow);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "hgview: no RA directory: set RA or give --dir\n"
              "Try 'hgview --help' for more information.\n");
  }
}

// One board fault: what to do to the example board, the arguments, and the error line,
// given as its start and its end where the middle is the platform's own wording.
struct FaultCase {
  // This also becomes part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  // Called once for each listing, each time on a newly prepared example board.
  std::function<void(Board&)> prepare;
  // Given the operation and the path, it decides which calls fail; the file system of the board
  // still stands behind it.
  test::FaultyFileSystem::Predicate fault;  // none: the real file system
  // Compared as text after the board's path, so it may carry more than a file name, as in
  // "LIMITS.OLD (a time word)".
  std::string file;                   // the file the line names
  // Empty where the reason is worded by the platform. Then the test asks only that some reason is
  // given.
  std::string ending;
};

// GoogleTest finds this through the namespace of FaultCase and uses it in failure messages;
// without it the row would be printed as raw bytes.
void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

// A file that is already gone is no error here, so a misspelt name would go unnoticed and leave
// the example whole. Other failures throw.
void Remove(Board& board, const char* name) { std::filesystem::remove(board.Path(name)); }

// The change is made to a fresh copy of the example settings, so one case cannot leak into
// another.
ControlSettings With(std::function<void(ControlSettings&)> change) {
  ControlSettings settings = ExampleSettings();
  change(settings);
  return settings;
}

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

// A fault names the file and the reason, with status 1, in both listings.
TEST_P(FaultTable, FileAndReason) {
  const FaultCase& row = GetParam();
  // Each row runs for the day table and for an hour. Hour 14 is not the barred hour, so its
  // listing has to read the limits and the logs.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--hour", "14"}}) {
    Board board;
    PrepareExample(board);
    row.prepare(board);
    // Declared after the board, the wrapper is destroyed before the file system it refers to. It
    // stays empty for rows without a predicate, and the run then uses the board's own file system.
    std::unique_ptr<test::FaultyFileSystem> faulty;
    if (row.fault) faulty = std::make_unique<test::FaultyFileSystem>(board.fs(), row.fault);
    const test::MapEnvironment environment = EnvironmentWith("RA", board.dir().path());
    const ViewRun run = RunView(board, faulty ? *faulty : board.fs(), environment, arguments, kNow);
    EXPECT_EQ(run.status, 1);
    // A fault found late, even on closing a log, must leave standard output empty, so no part of a
    // listing may be printed before the reading is done.
    EXPECT_EQ(run.out, "");
    const std::string start = "hgview: " + board.Path(row.file) + ": ";
    EXPECT_TRUE(run.err.starts_with(start)) << run.err;
    EXPECT_TRUE(run.err.ends_with(row.ending + "\n")) << run.err;
    // With an empty ending the check above only proves a final line feed. The text must also be
    // longer than its start plus that line feed.
    if (row.ending.empty()) {
      EXPECT_GT(run.err.size(), start.size() + 1) << "no reason given";
    }
  }
}

// The strings are captured by value because the predicate is called long after this function
// returns. The operation must match exactly, while the file is matched by the end of its full
// path.
test::FaultyFileSystem::Predicate FailOn(std::string operation, std::string name) {
  return [operation, name](const std::string& op, const std::string& path) {
    return op == operation && path.ends_with(name);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FaultTable,
    ::testing::Values(
        FaultCase{"NoControlFile", [](Board& b) { Remove(b, "HOURGATE.CTL"); }, nullptr,
                  "HOURGATE.CTL", ""},
        FaultCase{"ShortControlFile",
                  [](Board& b) { b.Write("HOURGATE.CTL", " 1 \r\n 1 \r\n 0 \r\n"); }, nullptr,
                  "HOURGATE.CTL", "ends after 3 of 8 values"},
        FaultCase{"ControlValueBeyond16Bits",
                  [](Board& b) {
                    b.Write("HOURGATE.CTL", CrLf({"1", "1", "0", "0", "5", "14", "10", "32768"}));
                  },
                  nullptr, "HOURGATE.CTL", "32768 is beyond -32768..32767"},
        FaultCase{"RefusedPeriod",
                  [](Board& b) { b.WriteControl(With([](auto& s) { s.period = 256; })); }, nullptr,
                  "HOURGATE.CTL", "period 256 is below 0 or above 255"},
        FaultCase{"NoDaysToCount",
                  [](Board& b) {
                    // 28 days of February less 42, plus the 14th: 0.
                    b.WriteControl(With([](auto& s) { s.lastMonth = 2, s.periodIndex = 42; }));
                  },
                  nullptr, "HOURGATE.CTL",
                  "last month 2 and period index 42 leave 0 days to count on month 5, day 14, "
                  "so every acting run of that day fails"},
        FaultCase{"NoLimitsOld", [](Board& b) { Remove(b, "LIMITS.OLD"); }, nullptr, "LIMITS.OLD",
                  ""},
        FaultCase{"DirectoryForLimitsOld",
                  [](Board& b) {
                    Remove(b, "LIMITS.OLD");
                    std::filesystem::create_directory(b.Path("LIMITS.OLD"));
                  },
                  nullptr, "LIMITS.OLD", ""},
        FaultCase{"TimeWordBeyond16Bits",
                  [](Board& b) {
                    b.Write("LIMITS.OLD", CrLf({"10 60", "20 32768"}));
                  },
                  nullptr, "LIMITS.OLD", "line 2: 32768 is beyond -32768..32767"},
        FaultCase{"LimitsOldLineOf40000Bytes",
                  [](Board& b) { b.Write("LIMITS.OLD", CrLf({"10 60", std::string(40000, 'x')})); },
                  nullptr, "LIMITS.OLD", "line 2 is longer than 32767 bytes"},
        // Sparse, and no larger, as the view's check that nothing changed reads every file whole.
        FaultCase{"LimitsOldSparseOf5MiB",
                  [](Board& b) { std::filesystem::resize_file(b.Path("LIMITS.OLD"), 5 << 20); },
                  nullptr, "LIMITS.OLD", "5242880 bytes is more than 4 MiB"},
        FaultCase{"ControlFileOf100KiB",
                  [](Board& b) { b.Write("HOURGATE.CTL", b.Read("HOURGATE.CTL") + std::string(100 << 10, ' ')); },
                  nullptr, "HOURGATE.CTL", "bytes is more than 64 KiB"},
        FaultCase{"DirectoryForTimelogBbs",
                  [](Board& b) {
                    Remove(b, "TIMELOG.BBS");
                    std::filesystem::create_directory(b.Path("TIMELOG.BBS"));
                  },
                  nullptr, "TIMELOG.BBS", ""},
        FaultCase{"UnreadableTimelogOld", [](Board&) {}, FailOn("read", "TIMELOG.OLD"),
                  "TIMELOG.OLD", "injected fault"},
        FaultCase{"UnreadableLimitsOld", [](Board&) {}, FailOn("read", "LIMITS.OLD"), "LIMITS.OLD",
                  "injected fault"},
        FaultCase{"TimelogBbsClose", [](Board&) {}, FailOn("close", "TIMELOG.BBS"),
                  "TIMELOG.BBS", "injected fault"}),
    [](const auto& info) { return info.param.name; });

// A board never set up is sent to hgsetup, and a missing directory is not.
TEST(Directory, BoardNeverSetUp) {
  Board board;
  PrepareExample(board);
  Remove(board, "HOURGATE.CTL");
  const std::string gone = board.dir().path() + "gone";
  struct Case {
    std::string directory;
    std::string missing;  // what the reason names: the control file, or the directory itself
    std::string hint;
  };
  const Case cases[] = {
      {board.dir().path(), board.Path("HOURGATE.CTL"),
       "hgview: run hgsetup for this board first\n"},
      {gone, gone + platform::kDirectorySeparator, ""},
  };
  const test::MapEnvironment none;
  for (const Case& c : cases) {
    for (const char* listing : {"--hour=3", "--levels"}) {
      const ViewRun run = RunView(board, board.fs(), none, {"--dir", c.directory, listing}, kNow);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      const std::string first = run.err.substr(0, run.err.find('\n') + 1);
      EXPECT_TRUE(first.starts_with("hgview: " + c.missing + ": ")) << run.err;
      if (!platform::IsNativeHelpSwitch("/?")) {
        EXPECT_EQ(first, "hgview: " + c.missing + ": No such file or directory\n");
      }
      EXPECT_EQ(run.err.substr(first.size()), c.hint);
    }
  }
}

// Where the listing on the screen has its notes: after the last line of the settings.
std::string WithNotes(const std::string& listing, const std::string& notes) {
  // Adding 1 steps over the line feed in the pattern, so the outer search finds the end of the
  // Change line. The leading line feed keeps the table's own Change heading from matching. The
  // listing must have that settings line, which the view of a barred hour does not.
  const size_t settings_end = listing.find('\n', listing.find("\nChange  ") + 1) + 1;
  return listing.substr(0, settings_end) + notes + listing.substr(settings_end);
}

// Missing logs count as the empty logs a run creates, with a note under the settings.
TEST(MissingLogs, EmptyLogsWithANote) {
  const std::string old_note =
      "TIMELOG.OLD  missing: a run creates it empty and counts no calls from it";
  const std::string bbs_note =
      "TIMELOG.BBS  missing: a run creates it empty and counts no calls from it";
  // The notes are listed in the order they are printed, TIMELOG.OLD first, whatever the order in
  // which the files were removed.
  struct Case {
    std::vector<std::string> missing;
    int16_t deleteSwitch;
    std::vector<std::string> notes;
  };
  // The row with -1 expects the note for TIMELOG.BBS, so that value still has the log read, as 0
  // does. Only the rows with 1 leave it out.
  const Case cases[] = {
      {{"TIMELOG.BBS"}, 0, {bbs_note}},
      {{"TIMELOG.OLD"}, 0, {old_note}},
      {{"TIMELOG.BBS", "TIMELOG.OLD"}, -1, {old_note, bbs_note}},
      {{"TIMELOG.OLD"}, 1, {old_note}},
      {{"TIMELOG.BBS"}, 1, {}},  // not read while the delete switch is on
  };
  struct Listing {
    std::vector<std::string> arguments;
    bool csv;  // the notes go to the error console
  };
  const Listing listings[] = {{{}, false},
                              {{"--hour", "14"}, false},
                              {{"--levels"}, false},
                              {{"--csv"}, true},
                              {{"--levels", "--csv"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.missing) + " delete switch " +
                 std::to_string(c.deleteSwitch));
    std::string notes;
    std::string error_notes;
    for (const std::string& note : c.notes) {
      // One note has two forms: a plain line within a screen listing, and a line with the
      // program's name on the error console, so that the comma-separated data stays free of it.
      notes += note + "\n";
      error_notes += "hgview: " + note + "\n";
    }
    Board board;
    PrepareExample(board, With([&](auto& s) { s.deleteSwitch = c.deleteSwitch; }));
    for (const std::string& name : c.missing) Remove(board, name.c_str());
    // All listings run while the logs are missing, and only then are the empty files written.
    // Writing them between two listings would hide the missing log from the ones that follow.
    std::vector<ViewRun> runs;
    for (const Listing& listing : listings) runs.push_back(RunView(board, listing.arguments, kNow));
    for (const std::string& name : c.missing) board.Write(name, "");  // as a run leaves it
    for (size_t i = 0; i < runs.size(); ++i) {
      // The same listing with the empty logs in place is the standard of comparison: missing and
      // empty logs must give equal figures and differ only in the notes.
      const ViewRun empty = RunView(board, listings[i].arguments, kNow);
      EXPECT_EQ(runs[i].status, 0);
      EXPECT_EQ(runs[i].err, listings[i].csv ? error_notes : "");
      EXPECT_EQ(runs[i].out, listings[i].csv ? empty.out : WithNotes(empty.out, notes));
    }
  }
}

// What a run notes on standard error and reads on through, hgview notes the same way beside
// every listing; a log padded with the zeros it is read with shows the same listings.
TEST(Notes, ShortLog) {
  // A complete log is 71 bytes long. The cases cut this one at various lengths.
  const std::string whole = ActivityBytes({{3, 7}, {9, 19}, {14, 42}}, "05-14-24 ");
  const std::vector<std::vector<std::string>> listings = {
      {}, {"--hour", "14"}, {"--levels"}, {"--csv"}, {"--levels", "--csv"}};
  struct Case {
    const char* log;
    size_t held;
    bool noted;
  };
  // A log cut off in the middle is noted. A whole one is not, and neither is an empty one, since a
  // run itself creates logs empty.
  const Case cases[] = {{"TIMELOG.BBS", 30, true}, {"TIMELOG.OLD", 12, true},
                        {"TIMELOG.BBS", 71, false}, {"TIMELOG.OLD", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.log) + " of " + std::to_string(c.held) + " bytes");
    Board board;
    PrepareExample(board);
    const std::string bytes = whole.substr(0, c.held);
    const std::string note = "hgview: " + board.Path(c.log) + ": " + std::to_string(c.held) +
                             " of 71 bytes; the rest read as 0\n";
    for (const std::vector<std::string>& arguments : listings) {
      // The padded form is written and viewed first, then replaced by the short one at the same
      // path, so both views share directory, settings and heading. Padding 30 bytes adds 41 zeros;
      // for 71 bytes it adds none and the two logs are the same.
      board.Write(c.log, bytes + std::string(71 - bytes.size(), '\0'));
      const ViewRun padded = RunView(board, arguments, kNow);
      board.Write(c.log, bytes);
      const ViewRun run = RunView(board, arguments, kNow);
      EXPECT_EQ(run.status, 0);
      // The padded log has its full length and must bring no note, even when all of it is zeros.
      EXPECT_EQ(run.err, c.noted ? note : "");
      EXPECT_EQ(padded.err, "");
      EXPECT_EQ(run.out, padded.out);
    }
  }
}

// A line left as written is noted beside every listing, as a run notes it; the levels table
// as CSV leaves it out, as it leaves out a comment.
TEST(Notes, LineLeftAsWritten) {
  Board odd;
  PrepareExample(odd);
  odd.WriteLimits({"10 60", "20 3O", "; a comment"});
  Board plain;
  PrepareExample(plain);
  plain.WriteLimits({"10 60"});
  const std::string note =
      "hgview: " + odd.Path("LIMITS.OLD") + ": line 2: time \"3O\" is not a whole number; line left as written\n";
  const std::vector<std::string> listings[] = {{},          {"--hour", "14"},          {"--levels"},
                                               {"--csv"},   {"--levels", "--csv"},     {"--hour", "10"}};
  for (const std::vector<std::string>& arguments : listings) {
    const ViewRun run = RunView(odd, arguments, kNow);
    const ViewRun clean = RunView(plain, arguments, kNow);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note) << ::testing::PrintToString(arguments);
    EXPECT_EQ(clean.err, "");
    if (!arguments.empty() && arguments.back() == "--csv") {
      EXPECT_EQ(run.out, clean.out);  // data alone, the same levels
    }
  }
}

// A LIMITS.OLD that fails is refused after the notes of the lines read before the failure:
// one with no level, however many lines it has, and one with a time beyond 16 bits.
TEST(Notes, NotesBeforeTheRefusal) {
  struct Case {
    const char* name;
    std::vector<std::string> limits;
    std::vector<std::string> notes;  // after "<LIMITS.OLD>: "
    std::string reason;
  };
  const Case cases[] = {
      {"no level", {"; levels", "10", "20 3O"},
       {"line 2: no time word; line left as written", "line 3: time \"3O\" is not a whole number; line left as written"},
       "holds no levels"},
      {"a time beyond 16 bits", {"10 3O", "20 40000"},
       {"line 1: time \"3O\" is not a whole number; line left as written"},
       "line 2: 40000 is beyond -32768..32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    PrepareExample(board);
    board.WriteLimits(c.limits);
    const ViewRun run = RunView(board, {}, kNow);
    EXPECT_EQ(run.status, 1);
    std::string expected;
    for (const std::string& note : c.notes) expected += "hgview: " + board.Path("LIMITS.OLD") + ": " + note + "\n";
    expected += "hgview: " + board.Path("LIMITS.OLD") + ": " + c.reason + "\n";
    EXPECT_EQ(run.err, expected);
  }
}

// Terminal codes of LIMITS.OLD show as \xNN in the note, the listing and the CSV.
TEST(Notes, TerminalCodesShownEscaped) {
  Board board;
  PrepareExample(board);
  board.WriteLimits({"10 60", "\x1b]0;X\a 4\x1b[2J", "\x1b[2J 90 \x1b]2;PWNED\a"});
  const std::string note = "hgview: " + board.Path("LIMITS.OLD") +
                           ": line 2: time \"4\\x1B[2J\" is not a whole number; line left as written\n";
  const std::vector<std::string> listings[] = {{}, {"--hour", "14"}, {"--levels"}, {"--csv"}, {"--levels", "--csv"}};
  for (const std::vector<std::string>& arguments : listings) {
    const ViewRun run = RunView(board, arguments, kNow);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out.find_first_of("\x1b\a"), std::string::npos) << ::testing::PrintToString(arguments);
  }
  const std::string hour = RunView(board, {"--hour", "14"}, kNow).out;
  EXPECT_TRUE(HasLine(hour, "  LIMITS.OLD  \\x1B]0;X\\x07 4\\x1B[2J")) << hour;
  EXPECT_TRUE(HasLine(hour, "  LIMITS.OLD  \\x1B[2J 90 \\x1B]2;PWNED\\x07")) << hour;
  const std::string csv = RunView(board, {"--levels", "--csv"}, kNow).out;
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Hour,Mark,10,\\x1B[2J");
}

// hgview only looks names up, opens for reading, reads and closes.
TEST(ReadOnly, OperationsOfAView) {
  struct Case {
    int16_t deleteSwitch;
    std::vector<std::string> arguments;
    std::set<std::string> files;
  };
  const std::set<std::string> all = {"HOURGATE.CTL", "LIMITS.OLD", "TIMELOG.OLD", "TIMELOG.BBS"};
  const std::set<std::string> without_bbs = {"HOURGATE.CTL", "LIMITS.OLD", "TIMELOG.OLD"};
  // With the delete switch on TIMELOG.BBS is read only on a day that begins a new period,
  // for the record the run that begins it copies.
  const Case cases[] = {{0, {}, all},
                        {0, {"--hour", "20"}, all},
                        {1, {"--hour", "20"}, all},
                        {1, {"--month", "5", "--day", "20", "--hour", "20"}, without_bbs}};
  for (const Case& c : cases) {
    Board board;
    PrepareExample(board, With([&](auto& s) { s.deleteSwitch = c.deleteSwitch; }));
    test::RecordingFileSystem recording(board.fs());
    const test::MapEnvironment environment = EnvironmentWith("RA", board.dir().path());
    ASSERT_EQ(RunView(board, recording, environment, c.arguments, kNow).status, 0);
    std::set<std::string> files;
    for (const std::string& operation : recording.operations()) {
      const std::string kind = operation.substr(0, operation.find(' '));
      EXPECT_TRUE(kind == "kind" || kind == "open-read" || kind == "size" || kind == "read" || kind == "close")
          << operation;
      files.insert(operation.substr(operation.find(' ') + 1 + board.dir().path().size()));
    }
    EXPECT_EQ(files, c.files);
  }
}

}  // namespace
}  // namespace hg::preview
