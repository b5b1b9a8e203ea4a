#include "maintenance/limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/failure.h"
#include "tests/support/board_fixture.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::CrLf;
using test::LineOf;
using enum LineKind;

// An acting run on May 14 at 14:05, in no new period, whose change of minutes is set by the
// range and the calls at hour 14 over the 14 days of the month.
void PrepareRun(Board& board, int16_t range, int16_t calls, int16_t kbyte_switch = 0) {
  board.WriteControl({.period = 1,
                      .range = range,
                      .kbyteSwitch = kbyte_switch,
                      .deleteSwitch = 1,
                      .lastMonth = 5,
                      .lastHour = 13});
  board.Write("TIMELOG.OLD", ActivityBytes({{14, calls}}));
}

const std::vector<std::string> kExampleLines = {"10 30 100 200 400 800 1600",
                                                "20 60 200 400 800 1600 3200 5", "  30   90", ""};

// Every line is rewritten, with the K-byte words kept.
TEST(LimitsRun, KbyteWordsKept) {
  Board board;
  PrepareRun(board, 1, 8 * 14);  // average 8: change -16
  board.WriteLimits(kExampleLines);
  ASSERT_EQ(board.Run(At(5, 14, 14, 5, 9)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"),
            CrLf({"10  30 100 200 400 800 1600 ", "20  44 200 400 800 1600 3200  5", "30  74      ", ""}));
  EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 6), "FROM: 30 60 90");
  EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 7), "  TO: 30 44 74");
  EXPECT_EQ(board.Read("LIMITS.OLD"), CrLf(kExampleLines));
}

// Every line is rewritten, with the K-byte words recomputed.
TEST(LimitsRun, KbyteWordsRecomputed) {
  Board board;
  PrepareRun(board, 1, 8 * 14, 1);
  board.WriteLimits(kExampleLines);
  ASSERT_EQ(board.Run(At(5, 14, 14, 5, 9)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"),
            CrLf({"10  30  25  100  200  400  800 ", "20  44  39  156  312  624  1248  5",
                  "30  74  69  276  552  1104  2208 ", ""}));
}

// The floor is the old time of the line before.
TEST(LimitsRun, FloorOfALine) {
  struct Case {
    std::vector<std::string> lines;
    int16_t range, calls;  // the change, through the average of calls over 14 days
    std::string to;
  };
  const Case cases[] = {
      {{"1 60", "2 90", "3 120"}, 1, 9 * 14, " 60 66 96"},   // -24
      {{"1 60", "2 90", "3 100"}, 2, 8 * 14, " 60 78 100"},  // -12
      {{"1 120", "2 60"}, 0, 3 * 14, " 150 60"},             // +30
      {{"1 60", "2 55"}, 0, 5 * 14, " 70 65"},               // +10
  };
  for (const Case& c : cases) {
    Board board;
    PrepareRun(board, c.range, c.calls);
    board.WriteLimits(c.lines);
    ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
    EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 7), "  TO:" + c.to);
  }
}

// A LIMITS.OLD with no level would leave RA with no limits: the count refuses it, before any
// activity log is read, so nothing is touched.
TEST(LimitsRun, LimitsOldWithNoLevel) {
  for (const std::string& bytes : {std::string(), std::string("\r\n"), std::string("  \r\n\t\r\n\r\n"),
                                   std::string("\0\0\r\n", 4), std::string("\x1a" "10 60\r\n")}) {
    Board board;
    PrepareRun(board, 1, 0);
    board.Write("LIMITS.OLD", bytes);
    board.Write("LIMITS.CTL", "kept\r\n");
    std::filesystem::remove(board.Path("TIMELOG.OLD"));
    const test::Snapshot before = board.Files();
    const test::RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1) << ::testing::PrintToString(bytes);
    EXPECT_EQ(run.console.substr(run.console.size() - 25), "ERROR READING LIMITS.OLD\n");
    EXPECT_EQ(run.errors, "hourgate: " + board.Path("LIMITS.OLD") + ": holds no levels\n");
    EXPECT_EQ(board.Files(), before) << ::testing::PrintToString(bytes);
  }
}

// A line without words, as a trailing empty line often is, is no level: written empty, and
// the next level is held to the old time of the nearest level above. It puts nothing in the
// FROM and TO lines, and nor does a line left as written.
TEST(LimitsRun, BlankLine) {
  Board board;
  PrepareRun(board, 2, 8 * 14);  // average 8: change -12
  board.WriteLimits({"1 60", "", "2 90", " \t", "; the top level", "3 100", ""});
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"),
            CrLf({"1  60      ", "", "2  78      ", "", "; the top level", "3  100      ", ""}));
  EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 6), "FROM: 60 90 100");
  EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 7), "  TO: 60 78 100");
}

// Tab-separated limits are rewritten as blank-separated ones.
// Tabs, as some editors write them, separate the words as blanks do.
TEST(LimitsRun, TabSeparatedLimits) {
  Board tabs;
  PrepareRun(tabs, 1, 0);
  tabs.WriteLimits({"10\t30\t100\t200\t400\t800\t1600", "20\t60\t200"});
  ASSERT_EQ(tabs.Run(At(5, 14, 14)).status, 0);
  EXPECT_EQ(tabs.Read("LIMITS.CTL"), CrLf({"10  78 100 200 400 800 1600 ", "20  108 200     "}));
}

// A line whose time word is no number, a one-word line and a comment are written as read,
// tabs and every word kept; the floor rule passes over them, and each but the comment is
// noted.
TEST(LimitsRun, LinesLeftAsWritten) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> notes;  // after the path
    std::vector<std::string> limits_ctl;
    std::string to;
  };
  const Case cases[] = {
      {{"; RA limits - a sysop's note a b c d e f g h", "10 30 100 200 400 800 1600", "20 60"},
       {},
       {"; RA limits - a sysop's note a b c d e f g h", "10  30  25  100  200  400  800 ", "20  44  39  156  312  624  1248 "},
       " 30 44"},
      {{"10 30", "20 3O 25 100 200 400 800", "30\tabc\t1\t2 ", "50", "60 60.0"},
       {": line 2: time \"3O\" is not a whole number; line left as written",
        ": line 3: time \"abc\" is not a whole number; line left as written",
        ": line 4: no time word; line left as written"},
       {"10  30  25  100  200  400  800 ", "20 3O 25 100 200 400 800", "30\tabc\t1\t2 ", "50",
        "60  44  39  156  312  624  1248 "},
       " 30 44"},
  };
  for (const Case& c : cases) {
    Board board;
    PrepareRun(board, 1, 8 * 14, 1);  // average 8: change -16
    board.WriteLimits(c.lines);
    const test::RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 0);
    std::string errors;
    for (const std::string& note : c.notes) errors += "hourgate: " + board.Path("LIMITS.OLD") + note + "\n";
    EXPECT_EQ(run.errors, errors);
    EXPECT_EQ(board.Read("LIMITS.CTL"), CrLf(c.limits_ctl));
    EXPECT_EQ(LineOf(board.Read("HOURGATE.TXT"), 7), "  TO:" + c.to);
  }
}

// Past ten lines left as written, one note tells how many more there are.
TEST(LimitsRun, NotesOfTenLinesAtMost) {
  Board board;
  PrepareRun(board, 1, 0);
  std::vector<std::string> lines = {"10 60"};
  lines.insert(lines.end(), 17, "20 x");
  board.WriteLimits(lines);
  const test::RunResult run = board.Run(At(5, 14, 14));
  EXPECT_EQ(run.status, 0);
  std::string errors;
  const std::string at = "hourgate: " + board.Path("LIMITS.OLD") + ": ";
  for (int line = 2; line <= 11; ++line) {
    errors += at + "line " + std::to_string(line) + ": time \"x\" is not a whole number; line left as written\n";
  }
  EXPECT_EQ(run.errors, errors + at + "7 more lines left as written\n");
}

// A LIMITS.OLD that would fail the rewrite fails while it is counted, before the new period
// it is due in rolls the activity log over: every file stays as it was. The notes of the lines
// read up to the failure come before the stage's reason.
TEST(LimitsRun, TimeBeyond16BitsAtANewPeriod) {
  Board board;
  board.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastDay = 13,
                      .lastHour = 13, .periodIndex = 1});
  board.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      "));
  board.Write("TIMELOG.BBS", ActivityBytes({{14, 38}}, "bbs      "));
  board.WriteLimits({"10 60", "20 3O", "30 90", "40 40000"});
  board.Write("LIMITS.CTL", "kept\r\n");
  const test::Snapshot before = board.Files();
  const test::RunResult run = board.Run(At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console.find("New Period"), std::string::npos) << run.console;
  EXPECT_TRUE(run.console.ends_with("ERROR READING LIMITS.OLD\n")) << run.console;
  const std::string at = "hourgate: " + board.Path("LIMITS.OLD") + ": ";
  EXPECT_EQ(run.errors, at + "line 2: time \"3O\" is not a whole number; line left as written\n" + at +
                            "line 4: 40000 is beyond -32768..32767\n");
  EXPECT_EQ(board.Files(), before);
}

// A LIMITS.OLD whose every line is left as written has no level: refused as an empty one.
TEST(LimitsRun, NoLineALevel) {
  Board board;
  PrepareRun(board, 1, 0);
  board.WriteLimits({"; levels", "10", "20 3O", ""});
  board.Write("LIMITS.CTL", "kept\r\n");
  const test::RunResult run = board.Run(At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.console.ends_with("ERROR READING LIMITS.OLD\n")) << run.console;
  EXPECT_TRUE(run.errors.ends_with(board.Path("LIMITS.OLD") + ": holds no levels\n")) << run.errors;
  EXPECT_EQ(board.Read("LIMITS.CTL"), "kept\r\n");
}

// Terminal codes in LIMITS.OLD reach LIMITS.CTL as they are, and the console as \xNN.
TEST(LimitsRun, TerminalCodesWrittenAsReadShownEscaped) {
  Board board;
  PrepareRun(board, 1, 0);  // no calls: +48
  board.WriteLimits({"10 60", "\x1b]0;X\a 4\x1b[2J", "\x1b[2J 90 \x1b]2;PWNED\a"});
  const test::RunResult run = board.Run(At(5, 14, 14));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "hourgate: " + board.Path("LIMITS.OLD") +
                            ": line 2: time \"4\\x1B[2J\" is not a whole number; line left as written\n");
  EXPECT_EQ(board.Read("LIMITS.CTL"), CrLf({"10  108      ", "\x1b]0;X\a 4\x1b[2J", "\x1b[2J  138 \x1b]2;PWNED\a     "}));
  EXPECT_EQ(run.console.find("PWNED"), std::string::npos);  // the screen shows numbers alone
}

// Every line is treated alike.
TEST(RewriteLimitsLines, EveryLineAlike) {
  struct Case {
    std::string line;
    int16_t change, kbyteSwitch;
    std::string rebuilt;
  };
  const Case cases[] = {
      {"a 2 c d e f g h i j k", 10, 0, "a  12 c d e f g  h i"},  // j and k dropped
      {"1\t60 x", 12, 0, "1  72 x     "},                          // a tab separates as a blank
      {"1 3", 0, 1, "1  3  0  0  0  0  0 "},                     // K-bytes not below 0
      {"1 60 x,y ;; 0.5 &H1 z", 0, 0, "1  60 x,y ;; 0.5 &H1 z "},
      {"1 1.5e1 a b c d e", 0, 0, "1  15 a b c d e "},  // the time is read as a number
      {"   7   60   ", 0, 0, "7  60      "},
      {"1 -5", -3, 0, "1 -5      "},  // the line's own time is its floor
  };
  for (const Case& c : cases) {
    const LimitsRewrite rewrite = RewriteLimitsLines({c.line}, c.change, c.kbyteSwitch);
    EXPECT_EQ(rewrite.text, c.rebuilt + "\r\n") << c.line;
    EXPECT_EQ(RewrittenLines(rewrite), std::vector<std::string_view>{c.rebuilt}) << c.line;
  }
}

// Negative times join the texts without a blank.
TEST(RewriteLimitsLines, NegativeTimes) {
  const LimitsRewrite rewrite = RewriteLimitsLines({"1 30", "2 -5", "3 0"}, 0, 0);
  EXPECT_EQ(rewrite.fromText, " 30-5 0");
  EXPECT_EQ(rewrite.toText, " 30-5 0");
}

// Each line's times are kept, with the floor they were held to.
TEST(RewriteLimitsLines, TimesAndFloors) {
  const LimitsRewrite rewrite = RewriteLimitsLines({"1 60", "2 90", "3 100", "4 40"}, -12, 0);
  EXPECT_EQ(rewrite.times, (std::vector<LineTimes>{
                               {60, 60, 60, 0, kLevel},    // the first line's floor is its own time
                               {90, 78, 60, 0, kLevel},    // took the change
                               {100, 100, 90, 1, kLevel},  // 88 is below 90: kept
                               {40, 40, 100, 2, kLevel},   // below its floor already: kept
                           }));
  EXPECT_EQ(RewriteLimitsLines({}, 10, 0).times, std::vector<LineTimes>{});
}

// A time beyond 16 bits fails, naming the line and the value.
TEST(RewriteLimitsLines, TimeBeyond16Bits) {
  try {
    RewriteLimitsLines({"1 60", "2 32768"}, 0, 0);
    ADD_FAILURE() << "rewritten";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason(), "line 2: 32768 is beyond -32768..32767");
  }
}

std::string ManyLines(size_t count) {
  std::string bytes;
  bytes.reserve(count * 29);
  for (size_t i = 0; i < count; ++i) bytes += "10 60 100 200 400 800 1600\r\n";
  return bytes;
}

// The largest LIMITS.OLD is rewritten whole.
TEST(LimitsRun, LargestLimitsOld) {
  Board board;
  PrepareRun(board, 1, 0, 1);
  board.Write("LIMITS.OLD", ManyLines(32767));
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  const std::string written = board.Read("LIMITS.CTL");
  EXPECT_EQ(written.size(), 32767u * std::string("10  108  103  412  824  1648  3296 \r\n").size());
  EXPECT_EQ(LineOf(written, 32766), "10  108  103  412  824  1648  3296 ");
}

const std::string kNineWords = "10 60 100 200 400 800 1600 8 Level";

// The nine words with blanks before or after them, at every length from 54 to 74 bytes.
std::vector<std::string> NineWordsInBlanks() {
  std::vector<std::string> lines;
  for (size_t blanks = 20; blanks <= 40; ++blanks) {
    lines.push_back(std::string(blanks, ' ') + kNineWords);
    lines.push_back(kNineWords + std::string(blanks, ' '));
  }
  return lines;
}

// Lines of 54 to 74 bytes, as above, and with a last word of any length in that span and a
// word after a long run of blanks.
std::vector<std::string> LinesOfAboutSixtyBytes() {
  std::vector<std::string> lines = NineWordsInBlanks();
  for (size_t extra = 20; extra <= 40; ++extra) {
    lines.push_back(kNineWords + std::string(extra, 'x'));
    lines.push_back(kNineWords + std::string(extra, ' ') + "z");
  }
  return lines;
}

// A run rewrites the lines in place as the lines alone are rewritten.
TEST(LimitsRun, LinesOfSixtyBytes) {
  const std::vector<std::string> lines = LinesOfAboutSixtyBytes();
  for (const int16_t kbyte_switch : {int16_t{0}, int16_t{1}}) {
    Board board;
    PrepareRun(board, 1, 8 * 14, kbyte_switch);
    board.WriteLimits(lines);
    ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
    EXPECT_EQ(board.Read("LIMITS.CTL"), RewriteLimitsLines(lines, -16, kbyte_switch).text);
  }
}

// Blanks around the words change nothing, at any length.
TEST(RewriteLimitsLines, BlanksAroundTheWords) {
  const std::string rebuilt = "10  60 100 200 400 800 1600  8 Level";
  for (const std::string& line : NineWordsInBlanks()) {
    EXPECT_EQ(RewrittenLines(RewriteLimitsLines({line}, 0, 0)), std::vector<std::string_view>{rebuilt})
        << line.size() << " bytes";
  }
}

// More lines than a 16-bit count holds fail the read.
TEST(LimitsRun, MoreLinesThanA16BitCount) {
  Board board;
  PrepareRun(board, 1, 0);
  board.Write("LIMITS.OLD", ManyLines(32768));
  board.Write("LIMITS.CTL", "kept\r\n");
  std::filesystem::remove(board.Path("TIMELOG.OLD"));
  const test::RunResult run = board.Run(At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console.substr(run.console.size() - 25), "ERROR READING LIMITS.OLD\n");
  EXPECT_EQ(board.Read("LIMITS.CTL"), "kept\r\n");
  EXPECT_FALSE(board.Exists("TIMELOG.OLD")) << "the count comes before any activity log";
}

// Replaces LIMITS.OLD just before it is opened for the second time, as if edited between
// the count and the rewrite.
class ChangingLimitsOld : public FileSystemWrapper {
 public:
  ChangingLimitsOld(FileSystem& target, std::string path, std::string replacement)
      : FileSystemWrapper(target), path_(std::move(path)), replacement_(std::move(replacement)) {}

 protected:
  std::string Intercept(const std::string& operation, const std::string& path) override {
    if (operation == "open-read" && path == path_ && ++opens_ == 2) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << replacement_;
    }
    return "";
  }

 private:
  std::string path_;
  std::string replacement_;
  int opens_ = 0;
};

// A LIMITS.OLD grown since the count fails the read.
TEST(LimitsRun, GrownSinceTheCount) {
  Board board;
  PrepareRun(board, 1, 0);
  board.WriteLimits({"10 60", "20 90"});
  ChangingLimitsOld changing(board.fs(), board.Path("LIMITS.OLD"),
                             CrLf({"10 60", "20 90", "30 120"}));
  const test::RunResult run = board.Run(changing, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console.substr(run.console.size() - 25), "ERROR READING LIMITS.OLD\n");
  EXPECT_EQ(board.Read("LIMITS.CTL"), CrLf({"10 60", "20 90"}));
}

// A LIMITS.OLD shrunk since the count writes the lines left.
TEST(LimitsRun, ShrunkSinceTheCount) {
  Board board;
  PrepareRun(board, 1, 0);
  board.WriteLimits({"10 60", "20 90"});
  ChangingLimitsOld changing(board.fs(), board.Path("LIMITS.OLD"), CrLf({"10 60"}));
  ASSERT_EQ(board.Run(changing, At(5, 14, 14)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"), CrLf({"10  108      "}));
}

}  // namespace
}  // namespace hg::maintenance
