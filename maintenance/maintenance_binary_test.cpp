// Runs the built hourgate program itself, with the real clock, environment and standard
// streams, and with a limit on the size of the files it writes standing in for a full disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "maintenance/command_line.h"
#include "tests/support/board_fixture.h"
#include "tests/support/program_run.h"

namespace hg::maintenance {
namespace {

using hg::testing::ProgramRun;
using testing::ActivityBytes;
using testing::Board;
using testing::CrLf;
using Names = std::vector<std::string>;

// The record of TIMELOG.BBS on every board here: no calls at any hour.
const std::string kLog = ActivityBytes({}, "bbs      ");
const std::string kPrompt = "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA ";
const std::string kInputEnded = "HOURGATE: input ended before the RA directory was given\n";

// Starts hourgate with only `ra` in its environment (none when absent) and `input` as its
// standard input (closed when absent).
ProgramRun RunHourgate(std::optional<std::string> ra, std::optional<std::string> input,
                       std::optional<uint64_t> file_size_limit = std::nullopt) {
  std::vector<std::string> environment;
  if (ra) environment.push_back("RA=" + *ra);
  return hg::testing::RunProgram({HG_HOURGATE_BINARY, environment, input, file_size_limit, std::nullopt, {}});
}

std::string Escaped(const std::string& text) {
  static const std::regex kMetacharacters(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, kMetacharacters, R"(\$&)");
}

// The listing of an acting run at any time of day, from the banner on, with `end` ending
// each line: the console's line end, or the CR LF of HOURGATE.TXT.
std::string ListingPattern(const std::string& period_phrase, const std::string& from, const std::string& to,
                           const std::string& end) {
  return Escaped("HOURGATE.EXE VER 4 ... (c) the HOURGATE developers" + end + end + "Average use at ") +
         "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]" +
         Escaped(period_phrase + " was 0 calls per hour." + end + end +
                 " 48 Min. added to Limits.ctl Using Range 48 " + end + end + "FROM:" + from + end +
                 "  TO:" + to + end + end);
}

// What the console shows of an acting run: its status line and the listing.
std::string ReportPattern(const std::string& status_line, const std::string& period_phrase,
                          const std::string& from, const std::string& to) {
  return Escaped(status_line + "\n\n") + ListingPattern(period_phrase, from, to, "\n");
}

// A board that every real hour finds acting: no clock hour is 99. A change of month is
// certain too (no clock month is 13), so the days divisor counts 31 days for the unknown
// month; with no calls at all the average is 0 whatever the divisor.
class HourgateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.WriteControl({.period = 3, .range = 1, .lastMonth = 13, .lastHour = 99});
    board_.WriteLimits({"10 60 100 200 400 800 1600"});
    board_.Write("TIMELOG.BBS", kLog);
  }

  static std::string Report() {
    return ReportPattern("New Period .. Update TIMELOG.BBS", " last Month", " 60", " 108");
  }

  Board board_;
};

TEST_F(HourgateProgram, ActsOnTheDirectoryNamedByRa) {
  const ProgramRun run = RunHourgate(board_.dir().path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(run.output, std::regex(Report()))) << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
  EXPECT_EQ(board_.Read("TIMELOG.OLD"), kLog);
}

// RA's counts only grow while TIMELOG.BBS is kept: past 32 767 calls at an hour they are
// still calls, and the busiest hour takes the range maximum away, no more.
TEST_F(HourgateProgram, CountsPast32767AreCallsAndTheChangeStaysInTheRange) {
  std::map<int, int> counts;
  for (int hour = 0; hour < 24; ++hour) counts[hour] = 33000;
  board_.Write("TIMELOG.OLD", ActivityBytes(counts, "old      "));
  board_.Write("TIMELOG.BBS", ActivityBytes(counts, "bbs      "));
  board_.WriteLimits({"10 60 100 200 400 800 1600", "20 120 100 200 400 800 1600"});
  const ProgramRun run = RunHourgate(board_.dir().path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find(" last Month was 12 calls per hour.\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n 48 Min. subtracted from Limits.ctl Using Range 48 \n"), std::string::npos)
      << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  60 100 200 400 800 1600 ", "20  72 100 200 400 800 1600 "}));
}

// A LIMITS.OLD that would leave RA with no limits, or more lines than the count holds, is
// refused at the count: nothing is touched.
TEST_F(HourgateProgram, LimitsOldWithNoLevelOrTooManyLinesIsRefused) {
  std::string too_many;
  for (int i = 0; i < 32768; ++i) too_many += "10 60\r\n";
  struct Case {
    std::string limitsOld;
    std::string reason;
  };
  const Case cases[] = {{"", "holds no levels"},
                        {"\r\n \t\r\n", "holds no levels"},
                        {too_many, "more lines than a 16-bit count holds"}};
  for (const Case& c : cases) {
    board_.Write("LIMITS.OLD", c.limitsOld);
    const testing::Snapshot before = board_.Files();
    const ProgramRun run = RunHourgate(board_.dir().path(), "");
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_EQ(run.output, "ERROR READING LIMITS.OLD\n") << c.reason;
    EXPECT_EQ(run.errors, "hourgate: " + board_.Path("LIMITS.OLD") + ": " + c.reason + "\n");
    EXPECT_EQ(board_.Files(), before) << c.reason;
  }
}

TEST_F(HourgateProgram, AsksForTheDirectoryOnStandardInput) {
  const std::string directory = board_.dir().path();
  const std::string answer = directory.substr(0, directory.size() - 1);  // without its separator
  const ProgramRun run = RunHourgate(std::nullopt, answer + "\n");
  EXPECT_EQ(run.status, 0);
  const std::string asked = kPrompt + answer + "\n";
  ASSERT_EQ(run.output.substr(0, asked.size()), asked);
  EXPECT_TRUE(std::regex_match(run.output.substr(asked.size()), std::regex(Report()))) << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
}

TEST_F(HourgateProgram, InputEndingAtThePromptEndsWithStatusOne) {
  struct Case {
    const char* name;
    std::optional<std::string> ra;
    std::optional<std::string> input;
    std::string output;
  };
  const Case cases[] = {
      {"empty input", "", "", kPrompt + "\n" + kInputEnded},
      {"closed input", std::nullopt, std::nullopt, kPrompt + "\n" + kInputEnded},
      {"refused answer, then the end", std::nullopt, "a,b\n",
       kPrompt + "a,b\n\nRedo from start\n" + kPrompt + "\n" + kInputEnded},
  };
  const testing::Snapshot before = board_.Files();
  for (const Case& c : cases) {
    const ProgramRun run = RunHourgate(c.ra, c.input);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(board_.Files(), before) << c.name;
  }
}

TEST_F(HourgateProgram, HelpAndVersionEndAtOnceWithoutARun) {
  std::string usage;
  for (std::string_view line : kUsage) usage += std::string(line) + "\n";
  usage += ManualLine("hourgate") + "\n";
  const std::string version = VersionLine("hourgate") + "\n" + std::string(kLicenceLine) + "\n";
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> ra;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {{"--help"}, std::nullopt, 0, usage},
      {{"-h"}, board_.dir().path(), 0, usage},
      {{"--version"}, std::nullopt, 0, version},
      {{"--version"}, board_.dir().path(), 0, version},
      // Not a switch here: the run goes ahead and asks for the directory.
      {{"/?"}, std::nullopt, 1, kPrompt + "\n" + kInputEnded},
  };
  const testing::Snapshot before = board_.Files();
  for (const Case& c : cases) {
    std::vector<std::string> environment;
    if (c.ra) environment.push_back("RA=" + *c.ra);
    const ProgramRun run =
        hg::testing::RunProgram({HG_HOURGATE_BINARY, environment, std::nullopt, std::nullopt, std::nullopt, c.arguments});
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
    EXPECT_EQ(board_.Files(), before) << c.arguments[0];
  }
}

TEST_F(HourgateProgram, FailureShowsItsStageMessageAndEndsWithStatusOne) {
  const ProgramRun run = RunHourgate(board_.Path("missing"), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "ERROR OPENING HOURGATE.CTL\n");
  EXPECT_EQ(run.errors, "hourgate: " + board_.Path("missing") + "/HOURGATE.LCK: No such file or directory\n");
}

// Each file an acting run writes, in the order written, with the message that a full disk
// gives there and its content once written.
struct Written {
  std::string name;
  std::string message;
  std::string pattern;  // of the new content
};

// A run under a file-size limit that stops the write to `writes[fails]` (none when `fails`
// is past the end): every file written before it is new, the one it stops and every later
// one old, no temporary file is left, and the console shows the message after whatever the
// run had shown by then. TIMELOG.OLD is written in place, so a write that the limit cuts
// short leaves the bytes that fitted.
void ExpectFullDiskRun(Board& board, const std::vector<Written>& writes, const std::string& report,
                       uint64_t limit, size_t fails) {
  SCOPED_TRACE("file size limit " + std::to_string(limit));
  const testing::Snapshot before = board.Files();
  const ProgramRun run = RunHourgate(board.dir().path(), "", limit);
  if (fails == writes.size()) {
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.output, std::regex(report))) << run.output;
  } else {
    EXPECT_EQ(run.status, 1);
    const std::string message = writes[fails].message + "\n";
    ASSERT_GE(run.output.size(), message.size());
    EXPECT_EQ(run.output.substr(run.output.size() - message.size()), message);
    // The roll-over comes before the status line; every other write after the listing.
    const std::string above = run.output.substr(0, run.output.size() - message.size());
    const std::string shown = writes[fails].name == "TIMELOG.OLD" ? "" : report;
    EXPECT_TRUE(std::regex_match(above, std::regex(shown))) << above;
  }
  const testing::Snapshot after = board.Files();
  Names names;
  for (const auto& [name, bytes] : before) names.push_back(name);
  EXPECT_EQ(board.dir().Names(), names);
  // A file written twice holds what its last completed write left.
  std::map<std::string, size_t> last_done;
  for (size_t i = 0; i < fails && i < writes.size(); ++i) last_done[writes[i].name] = i;
  for (size_t i = 0; i < writes.size(); ++i) {
    const std::string& name = writes[i].name;
    if (i < fails) {
      if (last_done.at(name) != i) continue;
      EXPECT_TRUE(std::regex_match(after.at(name), std::regex(writes[i].pattern)))
          << name << ": " << after.at(name);
    } else if (i == fails && name == "TIMELOG.OLD") {
      const std::string cut = kLog.substr(0, limit);
      EXPECT_EQ(after.at(name), cut + before.at(name).substr(cut.size())) << name;
    } else if (last_done.count(name) == 0) {
      EXPECT_EQ(after.at(name), before.at(name)) << name;
    }
  }
  EXPECT_EQ(after.at("TIMELOG.BBS"), before.at("TIMELOG.BBS"));
}

// A control file as an acting run saves it, whatever the month, the day and the hour.
std::string ControlPattern(int16_t period, const std::string& next_index) {
  return Escaped(" " + std::to_string(period) + " \r\n 1 \r\n 0 \r\n 0 \r\n") + "( [0-9]+ \r\n){3} " +
         next_index + " \r\n";
}

// The size of HOURGATE.TXT, the same at any time of day.
size_t ReportFileSize(const std::string& period_phrase, const std::string& from, const std::string& to) {
  return testing::ReportFile("Average use at 00:00:00" + period_phrase + " was 0 calls per hour.",
                             " 48 Min. added to Limits.ctl Using Range 48 ", from, to)
      .size();
}

TEST(HourgateFullDisk, DuringARollOverEveryFileIsLeftWhole) {
  const std::vector<std::string> limits = {"10 60 100 200 400 800 1600", "20 90 100 200 400 800 1600",
                                           "30 120 100 200 400 800 1600"};
  const std::string rewritten = CrLf(
      {"10  108 100 200 400 800 1600 ", "20  138 100 200 400 800 1600 ", "30  168 100 200 400 800 1600 "});
  const std::string from = " 60 90 120";
  const std::string to = " 108 138 168";
  // The roll-over stores the new month and day with the hour as loaded.
  const std::string rolled_over = Escaped(" 3 \r\n 1 \r\n 0 \r\n 0 \r\n") + "( [0-9]+ \r\n){2} 99 \r\n 0 \r\n";
  const std::vector<Written> writes = {
      {"TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD", Escaped(kLog + "old tail")},
      {"HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL", rolled_over},
      {"LIMITS.CTL", "ERROR WRITING LIMITS.CTL", Escaped(rewritten)},
      {"HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL", ControlPattern(3, "0")},
      {"HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT", ListingPattern(" last Month", from, to, "\r\n")},
  };
  const std::string report = ReportPattern("New Period .. Update TIMELOG.BBS", " last Month", from, to);
  const uint64_t report_size = ReportFileSize(" last Month", from, to);
  struct Case {
    uint64_t limit;
    size_t fails;
  };
  // HOURGATE.CTL is shorter than the record written before it, so it never meets the limit.
  const Case cases[] = {{0, 0},
                        {70, 0},
                        {71, 2},
                        {rewritten.size() - 1, 2},
                        {rewritten.size(), 4},
                        {report_size - 1, 4},
                        {report_size, 5}};
  for (const Case& c : cases) {
    Board board;
    board.WriteControl({.period = 3, .range = 1, .lastMonth = 13, .lastHour = 99});
    board.WriteLimits(limits);
    board.Write("TIMELOG.BBS", kLog);
    board.Write("TIMELOG.OLD", ActivityBytes({{3, 7}}, "old      ") + "old tail");
    board.Write("HOURGATE.TXT", "the previous report\r\n");
    ExpectFullDiskRun(board, writes, report, c.limit, c.fails);
    if (c.fails == 0) {
      // The snapshot was not written, so no new period was stored: the next run rolls over.
      EXPECT_EQ(RunHourgate(board.dir().path(), "").status, 0);
      EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
    }
  }
}

TEST(HourgateFullDisk, OutsideARollOverEveryFileIsLeftWhole) {
  const std::string rewritten = CrLf({"10  108      "});
  // Weekly, with a stored index that no day of the month gives: no new period.
  const std::vector<Written> writes = {
      {"LIMITS.CTL", "ERROR WRITING LIMITS.CTL", Escaped(rewritten)},
      {"HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL", ControlPattern(1, "[0-3]")},
      {"HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT", ListingPattern(" last Week", " 60", " 108", "\r\n")},
  };
  const std::string report = ReportPattern("Standard Hourly Maintenence", " last Week", " 60", " 108");
  const uint64_t report_size = ReportFileSize(" last Week", " 60", " 108");
  struct Case {
    uint64_t limit;
    size_t fails;
  };
  // The control file holds 40 to 43 bytes, by the digits of the month, the day and the hour.
  const Case cases[] = {{0, 0},  {rewritten.size() - 1, 0}, {rewritten.size(), 1}, {39, 1},
                        {43, 2}, {report_size - 1, 2},      {report_size, 3}};
  for (const Case& c : cases) {
    Board board;
    board.WriteControl({.period = 1, .range = 1, .lastMonth = 13, .lastHour = 99, .periodIndex = 9});
    board.WriteLimits({"10 60"});
    board.Write("TIMELOG.BBS", kLog);
    board.Write("TIMELOG.OLD", ActivityBytes({}, "old      "));
    board.Write("HOURGATE.TXT", "the previous report\r\n");
    ExpectFullDiskRun(board, writes, report, c.limit, c.fails);
  }
}

}  // namespace
}  // namespace hg::maintenance
