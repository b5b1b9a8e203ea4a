// hgview --levels and --csv compared whole: a board of five lines, one with more lines than
// fit 80 columns, and both tables as comma-separated values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/host.h"
#include "preview/run_preview.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/preview_fixture.h"
#include "tests/support/recording_console.h"

namespace hg::preview {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::EnvironmentWith;
using test::RunView;
using test::ViewRun;

// The day is fixed in the text, so a test that uses this must view May 14: FiveLines asks for it
// with --month and --day, TwelveLevels has it from its clock. The directory belongs to the test's
// own board, so it is put in at run time, while the rest of the expected listing is literal.
std::string Heading(const Board& board) {
  return "HOURGATE levels on May 14 in " + board.dir().path() + "\n";
}

// Five lines show each line's time at every hour.
// The README's board: HOURGATE acted at 13:05 on May 14, weekly in range 1 with the K-byte
// words recomputed, and every day so far had the same calls per hour.
TEST(LevelsTable, FiveLines) {
  Board board;
  // The week's index matters: with periodIndex 2 no new period begins on day 14, so one set of
  // files serves all hours. With index 1 on the same day, as in CsvTables, the run in hour 11
  // would begin one. lastMonth equals the month viewed, so the days to divide by are simply 14.
  board.WriteControl({.period = 1,
                      .range = 1,
                      .kbyteSwitch = 1,
                      .lastMonth = 5,
                      .lastDay = 14,
                      .lastHour = 13,
                      .periodIndex = 2});
  // The first word is the level, the second its time. The times rise from line to line, and each
  // old time is the floor for the line below it, so the gaps of 15, 15, 30 and 30 minutes decide
  // which lines a falling change can lower.
  board.WriteLimits({"10 30 100 200 400 800 1600", "20 45 150 300 600 1200 2400",
                     "50 60 250 500 1000 2000 4000", "100 90 400 800 1600 3200 6400",
                     "255 120 500 1000 2000 4000 8000"});
  // These are the averages wanted for each hour, not the counts in the log. They run from 0 to the
  // limit of 12, so the change runs from +48 down to -48.
  const int calls[24] = {1, 1, 0, 0, 0, 0, 1,  2,  3,  4,  5, 7,
                         8, 9, 8, 7, 8, 9, 10, 11, 12, 12, 9, 4};
  std::map<int, int> counts;
  // Multiplying by the 14 days makes the division come out whole: 7 calls at hour 11 are stored as
  // 98, and 98 / 14 gives 7 again.
  for (int hour = 0; hour < 24; ++hour) counts[hour] = calls[hour] * 14;
  board.Write("TIMELOG.BBS", ActivityBytes(counts, "05-14-26 "));
  // An old log without counts leaves the whole count of TIMELOG.BBS as growth.
  board.Write("TIMELOG.OLD", ActivityBytes({}));
  // The clock stands on another day, so --month and --day alone choose May 14 and no row gets the
  // * mark. The = mark stays, as it comes from the control file's last hour.
  const ViewRun run = RunView(board, {"--levels", "--month", "5", "--day", "14"}, At(12, 23, 17));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Hour 12 shows the floor at work. Its average 8 gives 48 - 64 = -16: 45 - 16 = 29 is below 30,
  // so 45 is kept, and 60 - 16 = 44 is below 45, so 60 is kept. But 90 - 16 = 74 is not below 60,
  // and 120 - 16 = 104 is not below 90, so both are written. At hour 18 the change of -32 would
  // give 58 and 88, and every line keeps its time.
  EXPECT_EQ(run.out,
            Heading(board) +
                "\n"
                "Period        weekly\n"
                "New period    not on this day\n"
                "K-byte words  recomputed from the new time\n"
                "Calls         TIMELOG.BBS less TIMELOG.OLD where above 0, else TIMELOG.OLD\n"
                "Days          14, the day of the month\n"
                "Change        48 - 8 x average (range 1); average = calls / 14, at most 12\n"
                "\n"
                "The time in minutes that a run in each hour writes for each level of\n"
                "LIMITS.OLD, under its security level:\n"
                "\n"
                "Hour     10     20     50    100    255\n"
                "   0     70     85    100    130    160\n"
                "   1     70     85    100    130    160\n"
                "   2     78     93    108    138    168\n"
                "   3     78     93    108    138    168\n"
                "   4     78     93    108    138    168\n"
                "   5     78     93    108    138    168\n"
                "   6     70     85    100    130    160\n"
                "   7     62     77     92    122    152\n"
                "   8     54     69     84    114    144\n"
                "   9     46     61     76    106    136\n"
                "  10     38     53     68     98    128\n"
                "  11     30     37     52     82    112\n"
                "  12     30     45     60     74    104\n"
                "= 13      -      -      -      -      -\n"
                "  14     30     45     60     74    104\n"
                "  15     30     37     52     82    112\n"
                "  16     30     45     60     74    104\n"
                "  17     30     45     60     66     96\n"
                "  18     30     45     60     90    120\n"
                "  19     30     45     60     90    120\n"
                "  20     30     45     60     90    120\n"
                "  21     30     45     60     90    120\n"
                "  22     30     45     60     66     96\n"
                "  23     46     61     76    106    136\n"
                "\n"
                "No hour is marked as next: this day is not today.\n"
                "= the hour of the last change: a run in it does nothing\n"
                "Every hour is shown as if the next run came in it. hgview --hour H tells\n"
                "why each time of hour H is what it is.\n");
}

// Twelve levels: ten columns fit, the other two follow in a block of their own. Repeated
// levels keep their columns, an empty line and a comment have none; a long level is cut to
// the column's width.
TEST(LevelsTable, TwelveLevels) {
  Board board;
  // The last hour lies later than the clock's hour 18, but on day 1. Hour 20 is therefore marked =
  // in the table of May 14, while hour 18 can still be the next one to act.
  board.WriteControl({.period = 3, .range = 2, .lastMonth = 5, .lastDay = 1, .lastHour = 20});
  board.WriteLimits({"10 30 100", "20 45", "20 50", "50 60", "100 90", "", "; the top levels", "150 100",
                     "200 110", "250 115", "255 120", "SYSOP-LEVEL 240", "32000 -5", "32767 -5"});
  // Over 14 days these give averages of 10, 2 and 21, the last cut to 12. With 36 - 6 x average
  // the changes are -24 at hour 18, +24 at hour 19 and -36 at hour 21; hours without calls get
  // +36.
  board.Write("TIMELOG.BBS", ActivityBytes({{18, 140}, {19, 28}, {21, 300}}));
  board.Write("TIMELOG.OLD", ActivityBytes({}));
  const ViewRun run = RunView(board, {"--levels"}, At(5, 14, 18, 30));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The floor is the old time of the level above, not its new one. At hour 18 level 100 falls from
  // 90 to 66, and level 150 would become 76: above 66 but below 90, so it stays at 100. That floor
  // also reaches past the empty line and the comment. A rise is held to it too: at +36 level 32000
  // would get -5 + 36 = 31, below the 240 above it, and keeps -5, while level 32767 has only -5
  // above it and becomes 31.
  EXPECT_EQ(run.out,
            Heading(board) +
                "\n"
                "Period        monthly\n"
                "New period    not on this day\n"
                "K-byte words  kept as they are\n"
                "Calls         TIMELOG.BBS less TIMELOG.OLD where above 0, else TIMELOG.OLD\n"
                "Days          14, the day of the month\n"
                "Change        36 - 6 x average (range 2); average = calls / 14, at most 12\n"
                "\n"
                "The time in minutes that a run in each hour writes for each level of\n"
                "LIMITS.OLD, under its security level:\n"
                "\n"
                "Levels 1 to 10: lines 1 to 12 of LIMITS.OLD\n"
                "Hour     10     20     20     50    100    150    200    250    255 SYSOP-\n"
                "   0     66     81     86     96    126    136    146    151    156    276\n"
                "   1     66     81     86     96    126    136    146    151    156    276\n"
                "   2     66     81     86     96    126    136    146    151    156    276\n"
                "   3     66     81     86     96    126    136    146    151    156    276\n"
                "   4     66     81     86     96    126    136    146    151    156    276\n"
                "   5     66     81     86     96    126    136    146    151    156    276\n"
                "   6     66     81     86     96    126    136    146    151    156    276\n"
                "   7     66     81     86     96    126    136    146    151    156    276\n"
                "   8     66     81     86     96    126    136    146    151    156    276\n"
                "   9     66     81     86     96    126    136    146    151    156    276\n"
                "  10     66     81     86     96    126    136    146    151    156    276\n"
                "  11     66     81     86     96    126    136    146    151    156    276\n"
                "  12     66     81     86     96    126    136    146    151    156    276\n"
                "  13     66     81     86     96    126    136    146    151    156    276\n"
                "  14     66     81     86     96    126    136    146    151    156    276\n"
                "  15     66     81     86     96    126    136    146    151    156    276\n"
                "  16     66     81     86     96    126    136    146    151    156    276\n"
                "  17     66     81     86     96    126    136    146    151    156    276\n"
                "* 18     30     45     50     60     66    100    110    115    120    216\n"
                "  19     54     69     74     84    114    124    134    139    144    264\n"
                "= 20      -      -      -      -      -      -      -      -      -      -\n"
                "  21     30     45     50     60     90    100    110    115    120    204\n"
                "  22     66     81     86     96    126    136    146    151    156    276\n"
                "  23     66     81     86     96    126    136    146    151    156    276\n"
                "\n"
                "Levels 11 to 12: lines 13 to 14 of LIMITS.OLD\n"
                "Hour  32000  32767\n"
                "   0     -5     31\n"
                "   1     -5     31\n"
                "   2     -5     31\n"
                "   3     -5     31\n"
                "   4     -5     31\n"
                "   5     -5     31\n"
                "   6     -5     31\n"
                "   7     -5     31\n"
                "   8     -5     31\n"
                "   9     -5     31\n"
                "  10     -5     31\n"
                "  11     -5     31\n"
                "  12     -5     31\n"
                "  13     -5     31\n"
                "  14     -5     31\n"
                "  15     -5     31\n"
                "  16     -5     31\n"
                "  17     -5     31\n"
                "* 18     -5     -5\n"
                "  19     -5     19\n"
                "= 20      -      -\n"
                "  21     -5     -5\n"
                "  22     -5     31\n"
                "  23     -5     31\n"
                "\n"
                "* the hour HOURGATE acts in next\n"
                "= the hour of the last change: a run in it does nothing\n"
                "Every hour is shown as if the next run came in it. hgview --hour H tells\n"
                "why each time of hour H is what it is.\n");
}

// The tests share this board's contents but not the board: googletest builds a new fixture object
// and calls SetUp for each test, so what one test does to its files cannot reach another.
class CsvTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // Index 1 on day 14 means that the run in hour 11 begins a new period, and later hours are
    // shown from the files that run leaves. Hour 20 still counts its 200 calls there: the logs no
    // longer differ, so TIMELOG.OLD's count stands.
    board_.WriteControl(
        {.period = 1, .range = 1, .lastMonth = 5, .lastDay = 14, .lastHour = 10, .periodIndex = 1});
    // The second level holds a comma and quotes, so its column heading must be quoted as CSV. Its
    // time of 30 is below the 60 above it, so it changes only where the sum reaches 60: 30 + 32 =
    // 62 at hour 9 is written, 30 - 48 at hour 20 is not.
    board_.WriteLimits({"10 60", "x,\"y\" 30", ""});
    board_.Write("TIMELOG.BBS", ActivityBytes({{9, 28}, {20, 200}}));
    board_.Write("TIMELOG.OLD", ActivityBytes({}));
  }
  Board board_;
};

// The clock is within the hour of the last change, so hour 10 is marked = and the next acting hour
// is 11.
const LocalTime kMay14 = At(5, 14, 10, 30);

TEST_F(CsvTables, DayTable) {
  const ViewRun run = RunView(board_, {"--csv"}, kMay14);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The data stands alone, with no heading, settings or legend. Changes have no plus sign, and
  // hour 10 leaves its change empty where the screen says "none", though its calls and average are
  // still given. Hour 20 has 200 / 14 = 14, cut to 12, so 48 - 96 = -48.
  EXPECT_EQ(run.out,
            "Hour,Mark,Calls,Average,Change\n"
            "0,,0,0,48\n"
            "1,,0,0,48\n"
            "2,,0,0,48\n"
            "3,,0,0,48\n"
            "4,,0,0,48\n"
            "5,,0,0,48\n"
            "6,,0,0,48\n"
            "7,,0,0,48\n"
            "8,,0,0,48\n"
            "9,,28,2,32\n"
            "10,=,0,0,\n"
            "11,*,0,0,48\n"
            "12,,0,0,48\n"
            "13,,0,0,48\n"
            "14,,0,0,48\n"
            "15,,0,0,48\n"
            "16,,0,0,48\n"
            "17,,0,0,48\n"
            "18,,0,0,48\n"
            "19,,0,0,48\n"
            "20,,200,12,-48\n"
            "21,,0,0,48\n"
            "22,,0,0,48\n"
            "23,,0,0,48\n");
}

// The levels table heads each column with the level as the file has it; an empty line has none.
TEST_F(CsvTables, LevelsTable) {
  const ViewRun run = RunView(board_, {"--levels", "--csv"}, kMay14);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The level x,"y" is wrapped in quotes with its inner quotes doubled, which keeps it one field.
  // Hour 10 still has an empty field for each level, so every row has as many fields as the
  // heading.
  EXPECT_EQ(run.out,
            "Hour,Mark,10,\"x,\"\"y\"\"\"\n"
            "0,,108,78\n"
            "1,,108,78\n"
            "2,,108,78\n"
            "3,,108,78\n"
            "4,,108,78\n"
            "5,,108,78\n"
            "6,,108,78\n"
            "7,,108,78\n"
            "8,,108,78\n"
            "9,,92,62\n"
            "10,=,,\n"
            "11,*,108,78\n"
            "12,,108,78\n"
            "13,,108,78\n"
            "14,,108,78\n"
            "15,,108,78\n"
            "16,,108,78\n"
            "17,,108,78\n"
            "18,,108,78\n"
            "19,,108,78\n"
            "20,,60,30\n"
            "21,,108,78\n"
            "22,,108,78\n"
            "23,,108,78\n");
}

// A console whose lines end in CR LF, as on Windows.
class CrLfConsole : public test::RecordingConsole {
 protected:
  // Any row ended through the console's own line end would leave a carriage return in the
  // transcript, which RowEnds looks for.
  void EmitLineEnd() override { Emit("\r\n"); }
};

// Rows end in a line feed, whatever the console ends lines with.
TEST_F(CsvTables, RowEnds) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--csv"}, std::vector<std::string>{"--csv", "--levels"}}) {
    // The host is put together by hand because RunView, as called in these tests, takes no
    // console, and this test needs its own.
    CrLfConsole console;
    test::RecordingConsole errors;
    test::FixedClock clock(kMay14);
    const test::MapEnvironment environment = EnvironmentWith("RA", board_.dir().path());
    test::RecordingIdentity identity;
    Host host{board_.fs(), console, clock, environment, identity};
    ASSERT_EQ(RunPreview(arguments, host, errors), 0);
    // Equal output shows that the console's line end has no effect on the rows.
    EXPECT_EQ(console.transcript(), RunView(board_, arguments, kMay14).out);
    // This is a check of its own: a carriage return written as part of the rows would appear in
    // both outputs and pass the comparison above.
    EXPECT_EQ(console.transcript().find('\r'), std::string::npos);
  }
}

}  // namespace
}  // namespace hg::preview
