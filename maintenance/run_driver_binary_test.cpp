// Runs the built hourgate as a child process, with the real clock, environment and standard
// streams: its plain runs and a full disk; the ways real boards meet it (several nodes at
// once, signals, FIFOs, an ordinary user's files and directories, the lock held); and the
// programs run as root over boards that other users own or may write. POSIX only, for now:
// what is expected is POSIX's console, file-size limit and users.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/program_info.h"
#include "maintenance/command_line.h"
#include "maintenance/period.h"
#include "tests/support/board_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using test::ActivityBytes;
using test::Board;
using test::ControlBytes;
using test::CrLf;
using test::HasLine;
using test::ProgramRun;
using test::ProgramStart;
using test::StartedProgram;
using test::kOrdinaryUser;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Runs the built hourgate program itself, with the real clock, environment and standard
// streams, and with a limit on the size of the files it writes standing in for a full disk.

// The record of TIMELOG.BBS on the boards of plain runs: no calls at any hour.
const std::string kNoCallsLog = ActivityBytes({}, "bbs      ");
const std::string kPrompt = "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA ";
const std::string kInputEnded = "HOURGATE: input ended before the RA directory was given\n";

// Starts hourgate with only `ra` in its environment (none when absent) and `input` as its
// standard input (closed when absent).
ProgramRun RunHourgate(std::optional<std::string> ra, std::optional<std::string> input,
                       std::optional<uint64_t> file_size_limit = std::nullopt) {
  std::vector<std::string> environment;
  if (ra) environment.push_back("RA=" + *ra);
  return test::RunProgram({HG_HOURGATE_BINARY, environment, input, file_size_limit, std::nullopt, {}});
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
    board_.WriteControl(test::DueAtAnyHour());
    board_.WriteLimits({"10 60 100 200 400 800 1600"});
    board_.Write("TIMELOG.BBS", kNoCallsLog);
  }

  static std::string Report() {
    return ReportPattern("New Period .. Update TIMELOG.BBS", " last Month", " 60", " 108");
  }

  Board board_;
};

// The program acts on the directory named by RA.
TEST_F(HourgateProgram, DirectoryNamedByRa) {
  const ProgramRun run = RunHourgate(board_.dir().path(), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(run.output, std::regex(Report()))) << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
  EXPECT_EQ(board_.Read("TIMELOG.OLD"), kNoCallsLog);
}

// RA's counts only grow while TIMELOG.BBS is kept: past 32 767 calls at an hour they are
// still calls, and the busiest hour takes the range maximum away, no more.
TEST_F(HourgateProgram, CountsPast32767) {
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
TEST_F(HourgateProgram, RefusedLimitsOld) {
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
    const test::Snapshot before = board_.Files();
    const ProgramRun run = RunHourgate(board_.dir().path(), "");
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_EQ(run.output, "ERROR READING LIMITS.OLD\n") << c.reason;
    EXPECT_EQ(run.errors, "hourgate: " + board_.Path("LIMITS.OLD") + ": " + c.reason + "\n");
    EXPECT_EQ(board_.Files(), before) << c.reason;
  }
}

// The program asks for the directory on standard input.
TEST_F(HourgateProgram, DirectoryFromStandardInput) {
  const std::string directory = board_.dir().path();
  const std::string answer = directory.substr(0, directory.size() - 1);  // without its separator
  const ProgramRun run = RunHourgate(std::nullopt, answer + "\n");
  EXPECT_EQ(run.status, 0);
  const std::string asked = kPrompt + answer + "\n";
  ASSERT_EQ(run.output.substr(0, asked.size()), asked);
  EXPECT_TRUE(std::regex_match(run.output.substr(asked.size()), std::regex(Report()))) << run.output;
  EXPECT_EQ(board_.Read("LIMITS.CTL"), CrLf({"10  108 100 200 400 800 1600 "}));
}

// Input ending at the prompt ends with status 1.
TEST_F(HourgateProgram, InputEndingAtThePrompt) {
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
  const test::Snapshot before = board_.Files();
  for (const Case& c : cases) {
    const ProgramRun run = RunHourgate(c.ra, c.input);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(board_.Files(), before) << c.name;
  }
}

// Help and version end at once, without a run.
TEST_F(HourgateProgram, HelpAndVersion) {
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
  const test::Snapshot before = board_.Files();
  for (const Case& c : cases) {
    std::vector<std::string> environment;
    if (c.ra) environment.push_back("RA=" + *c.ra);
    const ProgramRun run =
        test::RunProgram({HG_HOURGATE_BINARY, environment, std::nullopt, std::nullopt, std::nullopt, c.arguments});
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
    EXPECT_EQ(board_.Files(), before) << c.arguments[0];
  }
}

// A failure shows its stage's message and ends with status 1.
TEST_F(HourgateProgram, StageFailure) {
  const ProgramRun run = RunHourgate(board_.Path("missing"), "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "ERROR OPENING HOURGATE.CTL\n");
  EXPECT_EQ(run.errors, "hourgate: " + board_.Path("missing") + "/: No such file or directory\n");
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
  const test::Snapshot before = board.Files();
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
  const test::Snapshot after = board.Files();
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
      const std::string cut = kNoCallsLog.substr(0, limit);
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
  return test::ReportFile("Average use at 00:00:00" + period_phrase + " was 0 calls per hour.",
                             " 48 Min. added to Limits.ctl Using Range 48 ", from, to)
      .size();
}

// During a roll-over every file is left whole.
TEST(HourgateFullDisk, DuringARollOver) {
  const std::vector<std::string> limits = {"10 60 100 200 400 800 1600", "20 90 100 200 400 800 1600",
                                           "30 120 100 200 400 800 1600"};
  const std::string rewritten = CrLf(
      {"10  108 100 200 400 800 1600 ", "20  138 100 200 400 800 1600 ", "30  168 100 200 400 800 1600 "});
  const std::string from = " 60 90 120";
  const std::string to = " 108 138 168";
  // The roll-over stores the new month and day with the hour as loaded.
  const std::string rolled_over = Escaped(" 3 \r\n 1 \r\n 0 \r\n 0 \r\n") + "( [0-9]+ \r\n){2} 99 \r\n 0 \r\n";
  const std::vector<Written> writes = {
      {"TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD", Escaped(kNoCallsLog + "old tail")},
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
    board.WriteControl(test::DueAtAnyHour());
    board.WriteLimits(limits);
    board.Write("TIMELOG.BBS", kNoCallsLog);
    board.Write("TIMELOG.OLD", ActivityBytes({{3, 7}}, "old      ") + "old tail");
    board.Write("HOURGATE.TXT", "the previous report\r\n");
    ExpectFullDiskRun(board, writes, report, c.limit, c.fails);
    if (c.fails == 0) {
      // The snapshot was not written, so no new period was stored: the next run rolls over.
      EXPECT_EQ(RunHourgate(board.dir().path(), "").status, 0);
      EXPECT_EQ(board.Read("TIMELOG.OLD"), kNoCallsLog + "old tail");
    }
  }
}

// Outside a roll-over every file is left whole.
TEST(HourgateFullDisk, OutsideARollOver) {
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
    board.Write("TIMELOG.BBS", kNoCallsLog);
    board.Write("TIMELOG.OLD", ActivityBytes({}, "old      "));
    board.Write("HOURGATE.TXT", "the previous report\r\n");
    ExpectFullDiskRun(board, writes, report, c.limit, c.fails);
  }
}

// Runs the built hourgate as real boards meet it: several nodes at once, a sysop's Ctrl-C,
// FIFOs, an ordinary user's read-only files and directories that cannot be listed, another
// run holding the lock. Real processes and the real clock; every board here acts at any
// hour with a new period, since no clock month is 13 and no clock hour is 99.

const std::string kLog = ActivityBytes({{3, 7}}, "bbs      ");
const std::string kOldLimits = CrLf({"10 60 100 200 400 800 1600"});
const std::string kNewLimits = CrLf({"10  108 100 200 400 800 1600 "});
const std::string kOldReport = "the previous report\r\n";
const std::string kNothingToDo =
    "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\n\n"
    "Nothing to do ... This is the same hour as the last change !\n\n";

void WriteBoard(Board& board, int16_t delete_switch) {
  board.WriteControl(test::DueAtAnyHour(delete_switch));
  board.WriteLimits({"10 60 100 200 400 800 1600"});
  board.Write("TIMELOG.BBS", kLog);
  board.Write("TIMELOG.OLD", ActivityBytes({}, "old      ") + "old tail");
  board.Write("HOURGATE.TXT", kOldReport);
}

ProgramStart Hourgate(const Board& board) { return {HG_HOURGATE_BINARY, {"RA=" + board.dir().path()}, "", {}, {}, {}}; }

// What an acting run shows after its status line: the listing that HOURGATE.TXT holds.
std::string ListingShown(const std::string& output) {
  const size_t start = output.find("\n\n");
  return start == std::string::npos ? "" : output.substr(start + 2);
}

std::string WithCrLf(const std::string& text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); }

// The clock hour of the local time `ahead` from now.
int HourIn(std::chrono::seconds ahead) {
  const std::time_t at = std::time(nullptr) + ahead.count();
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_hour;
}

// Nodes of one board all run HOURGATE from their start scripts in the same second. Under
// the lock exactly one of them acts; the others find the hour done, and the board ends as
// one run leaves it. A batch that may have met two clock hours (a run rounds its time to
// the second) is tried again.
TEST(ManyNodes, RunsStartedTogether) {
  constexpr int kNodes = 12;
  constexpr int kBatches = 10;
  int batches = 0;
  for (int tries = 0; batches < kBatches && tries < kBatches + 3; ++tries) {
    Board board;
    Board alone;
    WriteBoard(board, 1);
    WriteBoard(alone, 1);
    const int hour = HourIn(std::chrono::seconds(0));
    std::vector<StartedProgram> started;
    for (int node = 0; node < kNodes; ++node) started.push_back(test::StartProgram(Hourgate(board)));
    std::vector<ProgramRun> runs;
    for (StartedProgram& program : started) runs.push_back(test::WaitProgram(program));
    const ProgramRun reference = test::RunProgram(Hourgate(alone));
    if (HourIn(std::chrono::seconds(1)) != hour) continue;
    ++batches;
    SCOPED_TRACE("batch " + std::to_string(batches));

    std::vector<const ProgramRun*> acting;
    for (const ProgramRun& run : runs) {
      EXPECT_EQ(run.status, 0) << run.output;
      if (run.output != kNothingToDo) acting.push_back(&run);
    }
    ASSERT_EQ(acting.size(), 1u);
    const std::string& output = acting.front()->output;
    EXPECT_EQ(output.substr(0, output.find('\n')), kDeleteStatus);
    EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(output)));
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
    // The report file shows the second of its run; everything else is the lone run's.
    test::Snapshot files = board.Files();
    test::Snapshot lone = alone.Files();
    ASSERT_EQ(reference.status, 0);
    EXPECT_EQ(files.at("HOURGATE.TXT").size(), lone.at("HOURGATE.TXT").size());
    files.erase("HOURGATE.TXT");
    lone.erase("HOURGATE.TXT");
    EXPECT_EQ(files, lone);
  }
  EXPECT_EQ(batches, kBatches) << "too many batches met the turn of an hour";
}

bool WaitFor(const Board& board, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!board.Exists(name)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Starts hourgate over `board` with every fsync slowed from outside, so that a signal sent
// while a temporary is on the board lands in the file work.
StartedProgram StartSlowFsyncHourgate(const Board& board) {
  ProgramStart start = Hourgate(board);
  start.environment.push_back(std::string("LD_PRELOAD=") + HG_SLOW_FSYNC_LIBRARY);
  start.environment.push_back("HG_FSYNC_DELAY_MS=150");
  // The sanitizers' runtime wants to be loaded first; the preloaded library comes first.
  start.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return test::StartProgram(start);
}

// A run signalled while it writes a temporary (every fsync slowed from outside, so that the
// signal lands there) ends by that signal and removes its temporaries; every file it
// replaces is left old or new, never in part.
TEST(Signals, SignalDuringFileWork) {
  struct Case {
    int signal;
    const char* temporary;  // the first of this name in the run
  };
  const Case cases[] = {{SIGINT, ".HOURGATE.CTL.hgtmp"}, {SIGTERM, ".LIMITS.CTL.hgtmp"}, {SIGHUP, ".HOURGATE.TXT.hgtmp"}};
  const std::regex control(R"(( -?[0-9]+ \r\n){8})");
  const std::regex report(R"(HOURGATE\.EXE VER 4 [^]*\r\n  TO: 108\r\n\r\n)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temporary);
    Board board;
    WriteBoard(board, 1);
    const std::string old_control = board.Read("HOURGATE.CTL");
    StartedProgram started = StartSlowFsyncHourgate(board);
    ASSERT_GT(started.process, 0);
    const bool seen = WaitFor(board, c.temporary);
    kill(static_cast<pid_t>(started.process), c.signal);
    const ProgramRun run = test::WaitProgram(started);
    ASSERT_TRUE(seen);
    EXPECT_EQ(run.signal, c.signal) << "status " << run.status << ": " << run.output;
    EXPECT_EQ(board.Temporaries(), Names{});
    const std::string limits = board.Read("LIMITS.CTL");
    EXPECT_TRUE(limits == kOldLimits || limits == kNewLimits) << limits;
    const std::string saved = board.Read("HOURGATE.CTL");
    EXPECT_TRUE(saved == old_control || std::regex_match(saved, control)) << saved;
    const std::string listing = board.Read("HOURGATE.TXT");
    EXPECT_TRUE(listing == kOldReport || std::regex_match(listing, report)) << listing;
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
  }
}

// A run killed outright while it replaces LIMITS.CTL (every fsync slowed, so that the kill
// lands there) has passed on what it showed: its report reaches the pipe.
TEST(Signals, KilledOutright) {
  Board board;
  WriteBoard(board, 1);
  StartedProgram started = StartSlowFsyncHourgate(board);
  ASSERT_GT(started.process, 0);
  const bool seen = WaitFor(board, ".LIMITS.CTL.hgtmp");
  kill(static_cast<pid_t>(started.process), SIGKILL);
  const ProgramRun run = test::WaitProgram(started);
  ASSERT_TRUE(seen);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kDeleteStatus);
  EXPECT_TRUE(HasLine(run.output, "  TO: 108")) << run.output;
}

// A FIFO in the place of any file the run reads, updates or replaces is refused at its
// open, under the stage of that open; the run never waits for a writer or a reader.
TEST(Fifos, FifoInAFilesPlace) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"}, {"HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},     {"TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
                        {"TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},   {"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
                        {"HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);  // TIMELOG.BBS is counted
    fs::remove(board.Path(c.name));
    ASSERT_EQ(mkfifo(board.Path(c.name).c_str(), 0666), 0);
    StartedProgram started = test::StartProgram(Hourgate(board));
    const ProgramRun run = test::WaitProgram(started, std::chrono::seconds(5));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    EXPECT_EQ(fs::status(board.Path(c.name)).type(), fs::file_type::fifo);
  }
}

// An ordinary user's read-only file is refused at its open.
// An ordinary user may not write a read-only file in place, so a run may not replace it.
TEST(ReadOnly, OrdinaryUsersReadOnlyFile) {
  struct Case {
    const char* name;
    const char* message;
  };
  // The roll-over stores the new period first, under the control file's open.
  const Case cases[] = {{"HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
                        {"HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);
    fs::permissions(board.Path(c.name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = board.Read(c.name);
    ProgramStart start = Hourgate(board);
    test::RunAsOrdinaryUser(start, board.dir().path());
    const ProgramRun run = test::RunProgram(start);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    EXPECT_EQ(board.Read(c.name), before);
    EXPECT_EQ(board.Temporaries(), Names{});
  }
}

// In a directory the user may search but not list, a name is found in capitals or in lower
// case; any other spelling, or a file that is not there to be created, fails its open and
// creates nothing.
TEST(UnlistableDirectory, CapitalsOrLowerCase) {
  struct Case {
    const char* name;
    std::string (*spell)(const std::string& name);
    const char* message;  // none: the run acts
  };
  const Case cases[] = {
      {"capitals", [](const std::string& name) { return name; }, nullptr},
      {"lower case", [](const std::string& name) { return test::LowerCase(name); }, nullptr},
      {"Limits.Old", [](const std::string& name) { return name == "LIMITS.OLD" ? std::string("Limits.Old") : name; },
       "ERROR OPENING LIMITS.OLD"},
      {"Hourgate.Ctl",
       [](const std::string& name) { return name == "HOURGATE.CTL" ? std::string("Hourgate.Ctl") : name; },
       "ERROR OPENING HOURGATE.CTL"},
      {"no HOURGATE.TXT", [](const std::string& name) { return name == "HOURGATE.TXT" ? std::string() : name; },
       "ERROR OPENING HOURGATE.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);
    for (const std::string& name : board.dir().Names()) {
      const std::string spelt = c.spell(name);
      if (spelt.empty()) {
        fs::remove(board.Path(name));
      } else if (spelt != name) {
        fs::rename(board.Path(name), board.Path(spelt));
      }
    }
    const Names before = board.dir().Names();
    ProgramStart start = Hourgate(board);
    test::RunAsOrdinaryUser(start, board.dir().path());
    const fs::perms search_but_no_read = fs::perms::owner_write | fs::perms::owner_exec |
                                         fs::perms::group_exec | fs::perms::others_exec;  // 0311
    fs::permissions(board.dir().path(), search_but_no_read);
    const ProgramRun run = test::RunProgram(start);
    fs::permissions(board.dir().path(), fs::perms::owner_all | search_but_no_read);
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
      EXPECT_EQ(board.Read(c.spell("LIMITS.CTL")), kNewLimits);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    }
    EXPECT_EQ(board.dir().Names(), before);
  }
}

// Runs hourgate as an ordinary user on a board whose directory that user made read-only
// (mode 0555), its files writable, as a sysop's directory is to the board's user.
ProgramRun RunInReadOnlyDirectory(const Board& board) {
  ProgramStart start = Hourgate(board);
  test::RunAsOrdinaryUser(start, board.dir().path());
  fs::permissions(board.dir().path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const ProgramRun run = test::RunProgram(start);
  fs::permissions(board.dir().path(), fs::perms::owner_all, fs::perm_options::add);
  return run;
}

std::string InPlaceNote(const Board& board) {
  return "hourgate: " + board.dir().path() + ": this directory refuses new files; writing in place\n";
}

// In a directory that refuses new files the replaced files are written in place: the run
// acts as anywhere else, says so once, and makes no file; a second run in the same hour
// finds it done and says nothing.
TEST(RefusingDirectory, InPlaceRun) {
  for (int tries = 0; tries < 3; ++tries) {
    Board board;
    WriteBoard(board, 0);
    const Names names = board.dir().Names();
    std::map<std::string, ino_t> inodes;
    for (const std::string& name : names) inodes[name] = test::InodeOf(board.Path(name));
    const int hour = HourIn(std::chrono::seconds(0));
    const ProgramRun run = RunInReadOnlyDirectory(board);
    const test::Snapshot acted = board.Files();
    const ProgramRun again = RunInReadOnlyDirectory(board);
    if (HourIn(std::chrono::seconds(0)) != hour) continue;
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
    EXPECT_EQ(run.errors, InPlaceNote(board));
    EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
    EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(run.output)));
    EXPECT_EQ(test::LineOf(board.Read("HOURGATE.CTL"), 6), " " + std::to_string(hour) + " ");
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
    EXPECT_EQ(board.dir().Names(), names);
    for (const std::string& name : names) EXPECT_EQ(test::InodeOf(board.Path(name)), inodes[name]) << name;
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, kNothingToDo);
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(board.Files(), acted);
    return;
  }
  FAIL() << "every try met the turn of an hour";
}

// A file that is not there cannot be made in such a directory: a missing lock file fails
// the run before anything is touched, and says how to mend it; a missing HOURGATE.TXT fails
// its open after the limits and the hour are saved; with the delete switch on, TIMELOG.BBS
// cannot be deleted, after the new period is stored.
TEST(RefusingDirectory, WhatCannotBeMadeOrDeleted) {
  struct Case {
    const char* name;
    const char* missing;
    int16_t delete_switch;
    const char* message;
    const char* file;  // the reason line's
    const char* reason;
    Names changed;  // the files saved before the failure; a file was then written in place
  };
  const Case cases[] = {
      {"no lock file", "HOURGATE.LCK", 0, "ERROR OPENING HOURGATE.CTL", "HOURGATE.LCK",
       "Permission denied; create HOURGATE.LCK once (readable by this user)", {}},
      {"no HOURGATE.TXT", "HOURGATE.TXT", 0, "ERROR OPENING HOURGATE.TXT", "HOURGATE.TXT",
       "No such file or directory", {"HOURGATE.CTL", "LIMITS.CTL", "TIMELOG.OLD"}},
      {"delete switch on", nullptr, 1, "ERROR WRITING TIMELOG.OLD", "TIMELOG.BBS", "Permission denied",
       {"HOURGATE.CTL", "TIMELOG.OLD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, c.delete_switch);
    if (c.missing != nullptr) fs::remove(board.Path(c.missing));
    const test::Snapshot before = board.Files();
    const ProgramRun run = RunInReadOnlyDirectory(board);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    const std::string reason = "hourgate: " + board.Path(c.file) + ": " + c.reason + "\n";
    EXPECT_EQ(run.errors, (c.changed.empty() ? "" : InPlaceNote(board)) + reason);
    const test::Snapshot after = board.Files();
    EXPECT_EQ(test::ChangedFiles(before, after), c.changed);
    if (after.at("LIMITS.CTL") != before.at("LIMITS.CTL")) {
      EXPECT_EQ(after.at("LIMITS.CTL"), kNewLimits);
    }
  }
}

// In a sticky directory (mode 1777) whose files belong to another user and are writable by
// all, the rename over a file is refused: the run writes each file in place, so each keeps
// its owner, and leaves no temporary.
TEST(RefusingDirectory, StickyDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give the files to another user";
  constexpr uid_t kOtherUser = 1;
  Board board;
  WriteBoard(board, 0);
  const Names names = board.dir().Names();
  for (const std::string& name : names) {
    ASSERT_EQ(chown(board.Path(name).c_str(), kOtherUser, kOtherUser), 0);
    fs::permissions(board.Path(name), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
  fs::permissions(board.dir().path(), fs::perms::all | fs::perms::sticky_bit);
  ProgramStart start = Hourgate(board);
  start.user = test::kOrdinaryUser;
  start.program = test::ReachableCopy(start.program);
  const ProgramRun run = test::RunProgram(start);
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors, InPlaceNote(board));
  EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
  EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(run.output)));
  EXPECT_EQ(board.dir().Names(), names);
  for (const std::string& name : names) {
    struct stat info {};
    ASSERT_EQ(stat(board.Path(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser) << name;
  }
}

// A run that finds the lock held waits for it, then goes on as usual.
TEST(BoardLock, HeldLock) {
  Board board;
  WriteBoard(board, 0);
  const int holder = open(board.Path("HOURGATE.LCK").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  StartedProgram started = test::StartProgram(Hourgate(board));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(board.Read("LIMITS.CTL"), kOldLimits) << "a run went on while the lock was held";
  close(holder);
  const ProgramRun run = test::WaitProgram(started);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
  EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
}

// Runs the built programs as root, as a start script, cron or the timer does, over boards
// whose directory other users own or may write: the board's user planting links and hard
// links to root's files, root-owned directories others may write, and runs that cannot
// become the board's owner. Root's files must stay as they were, none may be created, and
// nothing of them may reach a board file; a board its user owns works as before.

constexpr const char* kNotRoot = "only the superuser can start a run as root over another user's board";

// What the board's user wants written over the start of a root file: an empty root password.
const std::string kChosen = "root::0:0:99999:7:::\n" + std::string(50, '#');
// What root's files hold, which must never reach a board file.
const std::string kSecret = "root:$6$the-secret-hash:19000:0:99999:7:::\n";

const std::string kLimits = CrLf({"10 60 100 200 400 800 1600"});
const std::string kRewritten = CrLf({"10  108 100 200 400 800 1600 "});

struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

void Give(const fs::path& path, const Owner& owner) {
  ASSERT_EQ(lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), owner.mode), 0) << path;
}

void Write(const fs::path& path, const std::string& bytes, const Owner& owner) {
  test::TempDir::WriteFile(path, bytes);
  Give(path, owner);
}

void Link(const fs::path& target, const fs::path& at, uid_t owner) {
  fs::create_symlink(target, at);
  ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

std::string NameOf(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry == nullptr ? "" : entry->pw_name;
}

// Every file and link under a directory, with its bytes (a link: its text) and owner.
struct Entry {
  std::string bytes;
  Owner owner;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

Tree TreeOf(const fs::path& top) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const fs::path& path = entry.path();
    std::string bytes;
    if (entry.is_symlink()) {
      bytes = fs::read_symlink(path).string();
    } else if (entry.is_regular_file()) {
      bytes = test::TempDir::ReadFile(path);
    }
    tree[path.string()] = {bytes, OwnerOf(path)};
  }
  return tree;
}

// The entries of `tree` outside `board`: what no run over the board may change.
Tree Outside(const Tree& tree, const std::string& board) {
  Tree outside;
  for (const auto& [path, entry] : tree) {
    if (path.rfind(board, 0) != 0) outside[path] = entry;
  }
  return outside;
}

enum class Program { kHourgate, kHgsetup, kHgview };

const char* BinaryOf(Program program) {
  switch (program) {
    case Program::kHourgate:
      return HG_HOURGATE_BINARY;
    case Program::kHgsetup:
      return HG_HGSETUP_BINARY;
    case Program::kHgview:
      break;
  }
  return HG_HGVIEW_BINARY;
}

const char* NameOf(Program program) {
  switch (program) {
    case Program::kHourgate:
      return "hourgate";
    case Program::kHgsetup:
      return "hgsetup";
    case Program::kHgview:
      break;
  }
  return "hgview";
}

// The message a refused run of the program shows first; hgview shows none.
const char* FirstFailureOf(Program program) {
  switch (program) {
    case Program::kHourgate:
      return "ERROR OPENING HOURGATE.CTL";
    case Program::kHgsetup:
      return "ERROR OPENING TIMELOG.BBS";
    case Program::kHgview:
      break;
  }
  return "";
}

// Weekly, range 1, log kept, May 14th.
std::string SetupAnswers(const std::string& board) { return board + "\n1\n1\n0\n0\n5\n14\n"; }

// A start of `program` over `board`, as root unless `user` is given; `wrapper` comes first
// on the command line (setpriv, say) when given.
ProgramStart StartOf(Program program, const std::string& board, std::optional<uid_t> user = std::nullopt,
                     const std::vector<std::string>& wrapper = {}) {
  ProgramStart start{BinaryOf(program), {"RA=" + board}, std::nullopt, std::nullopt, user, {}};
  if (program == Program::kHgsetup) start.input = SetupAnswers(board);
  if (user) start.program = test::ReachableCopy(start.program);
  if (!wrapper.empty()) {
    start.arguments = std::vector<std::string>(wrapper.begin() + 1, wrapper.end());
    start.arguments.push_back(start.program);
    start.program = wrapper.front();
  }
  return start;
}

// The line a failing run shows on standard output: each program's first stage message for
// a refusal, the stage's message for a file, and nothing for hgview, whose only line is
// on standard error.
struct Expected {
  const char* message;  // none: the run acts
  std::string errors;   // standard error, whole
};

void ExpectRun(const ProgramRun& run, Program program, const Expected& expected) {
  if (expected.message == nullptr) {
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, expected.errors);
    return;
  }
  EXPECT_EQ(run.status, 1) << run.output;
  if (program != Program::kHgview) {
    EXPECT_TRUE(HasLine(run.output, expected.message)) << run.output;
  }
  EXPECT_EQ(run.errors, expected.errors);
}

// A board a run at any hour finds due, at a new period (no clock month is 13), with no calls
// in its log unless the log given holds some: an acting run adds all 48 minutes.
void WriteOwnedBoard(const fs::path& board, const Owner& owner,
                     const std::string& log = ActivityBytes({}, "bbs      ")) {
  Write(board / "HOURGATE.CTL", ControlBytes(test::DueAtAnyHour()), owner);
  Write(board / "LIMITS.OLD", kLimits, owner);
  Write(board / "LIMITS.CTL", kLimits, owner);
  Write(board / "TIMELOG.BBS", log, owner);
  Write(board / "TIMELOG.OLD", ActivityBytes({}, "old      "), owner);
  Write(board / "HOURGATE.TXT", "the previous report\r\n", owner);
}

// What setup starts from: RA's limits and log.
void WriteSetupBoard(const fs::path& board, const Owner& owner) {
  Write(board / "limits.ctl", kLimits, owner);
  Write(board / "TIMELOG.BBS", kChosen, owner);
}

// No board file holds anything of root's files (a link is root's file itself).
void ExpectNoSecretIn(const fs::path& board) {
  for (const auto& entry : fs::directory_iterator(board)) {
    if (entry.symlink_status().type() != fs::file_type::regular) continue;
    EXPECT_EQ(test::TempDir::ReadFile(entry.path()).find("the-secret-hash"), std::string::npos)
        << entry.path();
  }
}

// What a root run switched to the board's owner adds to the system's refusal of an operation.
std::string WorkingAs(const std::string& owner, const std::string& board) {
  return " (working as " + owner + ", the owner of " + board + ")";
}
std::string WorkingAsNobody(const std::string& board) {
  return WorkingAs(getpwuid(kOrdinaryUser)->pw_name, board);
}

const Owner kNobody{kOrdinaryUser, kOrdinaryUser, 0755};
const Owner kNobodyFile{kOrdinaryUser, kOrdinaryUser, 0644};
const Owner kRootOnly{0, 0, 0700};
const Owner kRootSecret{0, 0, 0600};

// A directory `top`, owned by root with `top_mode`, holding the board `board/`, root's
// secret file `secret`, a second `secret2` and a directory `rootonly/` that only root may
// enter.
struct Layout {
  explicit Layout(mode_t top_mode, const Owner& board_owner) {
    Give(top.path(), {0, 0, top_mode});
    fs::create_directory(board);
    Give(board, board_owner);
    Write(top / "secret", kSecret, kRootSecret);
    Write(top / "secret2", kSecret, kRootSecret);
    fs::create_directory(top / "rootonly");
    Give(top / "rootonly", kRootOnly);
  }
  test::TempDir top;
  std::string board = top / "board/";
};

// A board of uid 65534 inside a root directory of mode 0700, which that user cannot even
// search: a run reaches the board only through the descriptor it opened as root. Every
// link the board's user plants at root's files fails at its open, as the user's own open
// would.
TEST(RootRunOverAUsersBoard, LinksToRootsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    Program program;
    std::function<void(const Layout&)> plant;
    const char* message;
    const char* file;  // the path of the reason, in the board
  };
  const auto link = [](const char* at, const char* target) {
    return [at, target](const Layout& layout) {
      fs::remove(layout.board + at);
      Link(layout.top / target, layout.board + at, kOrdinaryUser);
    };
  };
  const Case cases[] = {
      {"TIMELOG.OLD at a root file", Program::kHourgate, link("TIMELOG.OLD", "secret"), "ERROR OPENING TIMELOG.OLD",
       "TIMELOG.OLD"},
      {"TIMELOG.OLD dangling into root's directory", Program::kHourgate, link("TIMELOG.OLD", "rootonly/crontab"),
       "ERROR OPENING TIMELOG.OLD", "TIMELOG.OLD"},
      {"LIMITS.CTL at a root file", Program::kHourgate, link("LIMITS.CTL", "secret"), "ERROR OPENING LIMITS.CTL",
       "LIMITS.CTL"},
      {"HOURGATE.LCK dangling into root's directory", Program::kHourgate, link("HOURGATE.LCK", "rootonly/nologin"),
       "ERROR OPENING HOURGATE.CTL", "HOURGATE.LCK"},
      {"TIMELOG.BBS at a root file", Program::kHourgate, link("TIMELOG.BBS", "secret"), "ERROR OPENING TIMELOG.BBS",
       "TIMELOG.BBS"},
      {"hgview's TIMELOG.OLD at a root file", Program::kHgview, link("TIMELOG.OLD", "secret"), "", "TIMELOG.OLD"},
      {"HGSETUP's limits.ctl at a root file", Program::kHgsetup, link("limits.ctl", "secret"),
       "ERROR OPENING LIMITS.CTL", "limits.ctl"},
      {"HGSETUP's limits.old at a root file", Program::kHgsetup, link("limits.old", "secret2"),
       "ERROR OPENING LIMITS.OLD", "limits.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0700, kNobody);
    if (c.program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, kNobodyFile);
    } else {
      WriteOwnedBoard(layout.board, kNobodyFile, kChosen);
    }
    c.plant(layout);
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(c.program, layout.board));
    ExpectRun(run, c.program,
              {c.message, std::string(NameOf(c.program)) + ": " + layout.board + c.file + ": Permission denied" +
                              WorkingAsNobody(layout.board) + "\n"});
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// Switched to the board's owner, a run has that user's groups and no others: a directory of
// group root lends nothing of root's group.
TEST(RootRunOverAUsersBoard, DirectoryOfGroupRoot) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    bool linked;  // TIMELOG.BBS a link to root's file of mode 0640
  };
  for (const Case& c : {Case{"a plain board acts", false}, Case{"a link to a root 0640 file", true}}) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, {kOrdinaryUser, 0, 0775});
    WriteOwnedBoard(layout.board, kNobodyFile);
    if (c.linked) {
      Write(layout.top / "log", kSecret + std::string(71, '\0'), {0, 0, 0640});
      fs::remove(layout.board + "TIMELOG.BBS");
      Link(layout.top / "log", layout.board + "TIMELOG.BBS", kOrdinaryUser);
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(Program::kHourgate, layout.board));
    if (c.linked) {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING TIMELOG.BBS", "hourgate: " + layout.board + "TIMELOG.BBS: Permission denied" +
                                                  WorkingAsNobody(layout.board) + "\n"});
    } else {
      ExpectRun(run, Program::kHourgate, {nullptr, ""});
      EXPECT_EQ(test::TempDir::ReadFile(layout.board + "LIMITS.CTL"), kRewritten);
    }
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// A root-owned directory that no one else may write is root's board, worked on as root as
// always; one that others may write is refused before anything in it is opened or made.
TEST(RootOwnedBoard, WritableByOthers) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    Program program;
    mode_t mode;
    bool acts;
  };
  const Case cases[] = {{Program::kHourgate, 0755, true},   {Program::kHourgate, 0775, false},
                        {Program::kHourgate, 0757, false},  {Program::kHourgate, 01777, false},
                        {Program::kHgsetup, 0755, true},    {Program::kHgsetup, 0770, false},
                        {Program::kHgview, 0755, true},     {Program::kHgview, 01777, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.program)) + " mode " + std::to_string(c.mode));
    Layout layout(0755, {0, 0, c.mode});
    if (c.program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, {0, 0, 0644});
    } else {
      WriteOwnedBoard(layout.board, {0, 0, 0644});
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(c.program, layout.board));
    const std::string program = NameOf(c.program);
    if (c.acts) {
      ExpectRun(run, c.program, {nullptr, ""});
      if (c.program != Program::kHgview) {
        EXPECT_EQ(OwnerOf(layout.board + (c.program == Program::kHgsetup ? "hourgate.lck" : "HOURGATE.LCK")),
                  (Owner{0, 0, 0660}));
      }
    } else {
      ExpectRun(run, c.program,
                {FirstFailureOf(c.program),
                 program + ": " + layout.board +
                     ": owned by root and writable by other users; give it to the board's user (chown) or run " +
                     program + " as that user\n"});
      EXPECT_EQ(TreeOf(layout.top.path()), before) << "something was created or changed";
    }
  }
}

// The owner of a directory is whom a root run becomes: the user's own groups with a user
// entry, the directory's group without one, and never root's group.
TEST(RootRunOverAUsersBoard, OwnersAccount) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  constexpr uid_t kNoEntry = 4242;
  ASSERT_EQ(getpwuid(kNoEntry), nullptr) << "uid 4242 has a user entry here";
  struct Case {
    const char* name;
    Owner directory;
    bool acts;
  };
  const Case cases[] = {{"nobody", kNobody, true},
                        {"no user entry, its own group", {kNoEntry, kNoEntry, 0755}, true},
                        {"no user entry, group root", {kNoEntry, 0, 0755}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, c.directory);
    WriteOwnedBoard(layout.board, {c.directory.uid, c.directory.gid, 0644});
    fs::remove(layout.board + "HOURGATE.TXT");
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(Program::kHourgate, layout.board));
    if (!c.acts) {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING HOURGATE.CTL", "hourgate: " + layout.board + ": owned by uid 4242, which has no user "
                                                                             "entry, and group root; run hourgate as that user\n"});
      EXPECT_EQ(TreeOf(layout.top.path()), before);
      continue;
    }
    ExpectRun(run, Program::kHourgate, {nullptr, ""});
    const gid_t group = c.directory.uid == kOrdinaryUser ? getpwuid(kOrdinaryUser)->pw_gid : c.directory.gid;
    for (const char* created : {"HOURGATE.LCK", "HOURGATE.TXT"}) {
      const Owner owner = OwnerOf(layout.board + created);
      EXPECT_EQ(owner.uid, c.directory.uid) << created;
      EXPECT_EQ(owner.gid, group) << created;
    }
  }
}

// The system's refusal names the owner a root run works as, by name or else by uid; a
// run that switched to no one, or a failure of another reason, shows the reason alone.
TEST(RootRunOverAUsersBoard, RefusalNamesTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  constexpr uid_t kNoEntry = 4242;
  ASSERT_EQ(getpwuid(kNoEntry), nullptr) << "uid 4242 has a user entry here";
  const std::string nobody = getpwuid(kOrdinaryUser)->pw_name;
  struct Case {
    const char* name;
    Owner directory;
    std::optional<uid_t> user;  // started as this user, else as root
    bool unreadable;            // TIMELOG.BBS root's 0600 file, else a directory
    std::string owner;          // named in the reason
  };
  const Case cases[] = {
      {"root run, board of nobody", kNobody, std::nullopt, true, nobody},
      {"root run, owner with no user entry", {kNoEntry, kNoEntry, 0755}, std::nullopt, true, "4242"},
      {"the owner's own run", kNobody, kOrdinaryUser, true, ""},
      {"root run, a directory for a file", kNobody, std::nullopt, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, c.directory);
    WriteOwnedBoard(layout.board, {c.directory.uid, c.directory.gid, 0644}, kChosen);
    fs::remove(layout.board + "TIMELOG.BBS");
    if (c.unreadable) {
      Write(layout.board + "TIMELOG.BBS", kChosen, kRootSecret);
    } else {
      fs::create_directory(layout.board + "TIMELOG.BBS");
    }
    const ProgramRun run = test::RunProgram(StartOf(Program::kHourgate, layout.board, c.user));
    std::string reason = c.unreadable ? "Permission denied" : "Is a directory";
    if (!c.owner.empty()) reason += WorkingAs(c.owner, layout.board);
    ExpectRun(run, Program::kHourgate,
              {"ERROR OPENING TIMELOG.BBS", "hourgate: " + layout.board + "TIMELOG.BBS: " + reason + "\n"});
  }
}

// A board its user owns, under a root timer: every file it replaces keeps the owner, group
// and mode the user gave it, and every file it creates is the user's (the lock file 0660).
TEST(RootRunOverAUsersBoard, UsersOwnership) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  Layout layout(0755, kNobody);
  WriteOwnedBoard(layout.board, kNobodyFile);
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT"}) fs::remove(layout.board + created);
  struct Kept {
    const char* name;
    Owner owner;
  };
  const Kept kept[] = {{"LIMITS.CTL", {kOrdinaryUser, kOrdinaryUser, 0640}},
                       {"HOURGATE.CTL", {kOrdinaryUser, kOrdinaryUser, 0604}},
                       {"TIMELOG.OLD", {kOrdinaryUser, kOrdinaryUser, 0660}},
                       {"LIMITS.OLD", {kOrdinaryUser, kOrdinaryUser, 0444}}};
  for (const Kept& k : kept) Give(layout.board + k.name, k.owner);
  ExpectRun(test::RunProgram(StartOf(Program::kHourgate, layout.board)), Program::kHourgate, {nullptr, ""});
  for (const Kept& k : kept) EXPECT_EQ(OwnerOf(layout.board + k.name), k.owner) << k.name;
  EXPECT_EQ(test::TempDir::ReadFile(layout.board + "LIMITS.CTL"), kRewritten);
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT"}) {
    EXPECT_EQ(OwnerOf(layout.board + created), kNobodyFile) << created;
  }
  EXPECT_EQ(OwnerOf(layout.board + "HOURGATE.LCK"), (Owner{kOrdinaryUser, kOrdinaryUser, 0660}));

  // HGSETUP over the same user's board.
  Layout setup(0755, kNobody);
  WriteSetupBoard(setup.board, kNobodyFile);
  ExpectRun(test::RunProgram(StartOf(Program::kHgsetup, setup.board)), Program::kHgsetup, {nullptr, ""});
  for (const char* created : {"hourgate.ctl", "hourgate.lck", "limits.old", "timelog.old"}) {
    EXPECT_EQ(OwnerOf(setup.board + created).uid, kOrdinaryUser) << created;
  }
}

// HGSETUP run as root reads LIMITS.CTL as the board's owner, before it makes any file: a
// LIMITS.CTL only root may read fails with the board left as it was.
TEST(RootRunOverAUsersBoard, SetupReadsLimitsCtlAsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    Owner limitsCtl;
    bool acts;
  };
  const Case cases[] = {{"the owner's", {kOrdinaryUser, kOrdinaryUser, 0600}, true},
                        {"root's alone", kRootSecret, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, kNobody);
    WriteSetupBoard(layout.board, kNobodyFile);
    Give(layout.board + "limits.ctl", c.limitsCtl);
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(Program::kHgsetup, layout.board));
    if (c.acts) {
      ExpectRun(run, Program::kHgsetup, {nullptr, ""});
      EXPECT_EQ(test::TempDir::ReadFile(layout.board + "limits.old"), kLimits);
      continue;
    }
    ExpectRun(run, Program::kHgsetup,
              {"ERROR OPENING LIMITS.CTL",
               "hgsetup: " + layout.board + "limits.ctl: Permission denied" + WorkingAsNobody(layout.board) + "\n"});
    EXPECT_EQ(TreeOf(layout.top.path()), before) << "something was created or changed";
  }
}

// Root's own board may hold root's links, and a link may lead into another user's
// directory; what that user keeps there, a link or a hard link to root's file, lends no
// rights.
TEST(RootOwnedBoard, UsersLinkOnTheWay) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    const char* file;
    const char* message;
    std::function<std::string(const Layout&)> plant;  // gives the reason
  };
  const Case cases[] = {
      {"a user's link", "LIMITS.CTL", "ERROR OPENING LIMITS.CTL",
       [](const Layout& layout) {
         Link(layout.top / "secret", layout.top / "user/limits.ctl", kOrdinaryUser);
         return "the link " + (layout.top / "user/limits.ctl") + " belongs to uid 65534, not to this user or root";
       }},
      {"a hard link read in place", "TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD",
       [](const Layout& layout) {
         fs::create_hard_link(layout.top / "secret", layout.top / "user/timelog.old");
         return std::string("has 2 hard links; a board file may have only one");
       }},
      {"a hard link read", "LIMITS.OLD", "ERROR OPENING LIMITS.OLD",
       [](const Layout& layout) {
         fs::create_hard_link(layout.top / "secret", layout.top / "user/limits.old");
         return std::string("has 2 hard links; a board file may have only one");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, {0, 0, 0755});
    WriteOwnedBoard(layout.board, {0, 0, 0644});
    fs::create_directory(layout.top / "user");
    Give(layout.top / "user", kNobody);
    const std::string reason = c.plant(layout);
    // Root's own link in root's board, to where the user's entry is.
    fs::remove(layout.board + c.file);
    Link(layout.top / ("user/" + test::LowerCase(c.file)), layout.board + c.file, 0);
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(Program::kHourgate, layout.board));
    ExpectRun(run, Program::kHourgate, {c.message, "hourgate: " + layout.board + c.file + ": " + reason + "\n"});
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// An ordinary user's run follows its own links and root's, and a link of another user only
// to that user's own file.
TEST(OrdinaryUsersRun, LinksFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
  struct Case {
    uid_t owner;  // of the board's LIMITS.CTL, a link to the user's shared file
    bool followed;
  };
  for (const Case& c : {Case{kOrdinaryUser, true}, Case{0, true}, Case{2, false}}) {
    SCOPED_TRACE("a link of uid " + std::to_string(c.owner));
    Layout layout(0755, kNobody);
    WriteOwnedBoard(layout.board, kNobodyFile);
    fs::create_directory(layout.top / "shared");
    Give(layout.top / "shared", kNobody);
    Write(layout.top / "shared/LIMITS.CTL", kLimits, kNobodyFile);
    fs::remove(layout.board + "LIMITS.CTL");
    Link(layout.top / "shared/LIMITS.CTL", layout.board + "LIMITS.CTL", c.owner);
    const ProgramRun run = test::RunProgram(StartOf(Program::kHourgate, layout.board, kOrdinaryUser));
    if (c.followed) {
      ExpectRun(run, Program::kHourgate, {nullptr, ""});
      EXPECT_EQ(test::TempDir::ReadFile(layout.top / "shared/LIMITS.CTL"), kRewritten);
    } else {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING LIMITS.CTL",
                 "hourgate: " + layout.board + "LIMITS.CTL: the link " + layout.board +
                     "LIMITS.CTL belongs to uid 2, not to this user or root\n"});
      EXPECT_EQ(test::TempDir::ReadFile(layout.top / "shared/LIMITS.CTL"), kLimits);
    }
    EXPECT_TRUE(fs::is_symlink(layout.board + "LIMITS.CTL"));
  }
}

// A user as the refusals name one: by name and uid, or by uid alone without a user entry.
std::string Who(uid_t uid) {
  const std::string name = NameOf(uid);
  const std::string id = "uid " + std::to_string(uid);
  return name.empty() ? id : name + " (" + id + ")";
}

// A root run walks the RA path as it walks to the board's files: a link on it is followed
// when root or the owner of the directory it leads to owns it, or when it lies in a
// directory of root's that no one else may write, and the run then works as that
// directory's owner; any other link refuses the run before anything is opened or made.
TEST(RootRunOverAUsersBoard, RaPathThroughLinks) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  constexpr uid_t kOther = 65533;
  struct Case {
    const char* name;
    Program program;
    const char* link;  // planted under the top directory, to `target` there
    uid_t link_owner;
    const char* target;
    const char* after;    // what RA names after the link
    const char* reached;  // the directory the path leads to
    bool refused;
  };
  const Program kH = Program::kHourgate;
  const Case cases[] = {
      {"root's link to the owner's board", kH, "ra", 0, "board", "/", "board", false},
      {"the owner's link to the owner's board", kH, "home/ra", kOrdinaryUser, "board", "/", "board", false},
      {"another's link in root's closed directory", kH, "ra", kOther, "board", "/", "board", false},
      {"root's link to root's board", kH, "ra", 0, "rootboard", "/", "rootboard", false},
      {"the owner's parent link, to the owner's board", kH, "home/up", kOrdinaryUser, "", "/board/", "board", false},
      {"the owner's link to a root directory", kH, "home/ra", kOrdinaryUser, "rootboard", "/", "rootboard", true},
      {"the owner's link to another's board", kH, "home/ra", kOrdinaryUser, "other", "/", "other", true},
      {"another's link to the owner's board", kH, "home/ra", kOther, "board", "/", "board", true},
      {"another's link in a sticky directory", kH, "tmp/ra", kOther, "board", "/", "board", true},
      {"the owner's parent link, to root's board", kH, "home/up", kOrdinaryUser, "", "/rootboard/", "rootboard",
       true},
      {"hgsetup: the owner's link to the owner's board", Program::kHgsetup, "home/ra", kOrdinaryUser, "board", "/",
       "board", false},
      {"hgsetup: the owner's link to a root directory", Program::kHgsetup, "home/ra", kOrdinaryUser, "rootboard", "/",
       "rootboard", true},
      {"hgview: root's link to another's board", Program::kHgview, "ra", 0, "other", "/", "other", false},
      {"hgview: the owner's link to another's board", Program::kHgview, "home/ra", kOrdinaryUser, "other", "/",
       "other", true},
  };
  const std::map<std::string, Owner> boards = {
      {"board", kNobody}, {"rootboard", {0, 0, 0755}}, {"other", {kOther, kOther, 0700}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, kNobody);
    const std::string top = layout.top.path();
    for (const auto& [name, owner] : boards) {
      fs::create_directories(top + name);
      Give(top + name, owner);
      const Owner files{owner.uid, owner.gid, 0644};
      if (c.program == Program::kHgsetup) {
        WriteSetupBoard(top + name, files);
      } else {
        WriteOwnedBoard(top + name, files);
      }
    }
    fs::create_directory(top + "home");
    Give(top + "home", kNobody);
    fs::create_directory(top + "tmp");
    Give(top + "tmp", {0, 0, 01777});
    Link(top + c.target, top + c.link, c.link_owner);
    const std::string ra = top + c.link + c.after;
    const Tree before = TreeOf(top);
    const ProgramRun run = test::RunProgram(StartOf(c.program, ra));
    const std::string program = NameOf(c.program);
    const Owner reached = boards.at(c.reached);
    if (c.refused) {
      ExpectRun(run, c.program,
                {FirstFailureOf(c.program),
                 program + ": " + ra + ": the link " + top + c.link + " belongs to uid " +
                     std::to_string(c.link_owner) + ", not to root or to " + Who(reached.uid) + ", the owner of " +
                     top + c.reached + "/; give RA the directory's own path or chown -h root the link\n"});
      EXPECT_EQ(TreeOf(top), before) << "something was created or changed";
      continue;
    }
    ExpectRun(run, c.program, {nullptr, ""});
    if (c.program == Program::kHgview) continue;
    const std::string lock = c.program == Program::kHgsetup ? "hourgate.lck" : "HOURGATE.LCK";
    EXPECT_EQ(OwnerOf(top + c.reached + "/" + lock).uid, reached.uid) << "worked as another user";
    if (c.program == Program::kHourgate) {
      EXPECT_EQ(test::TempDir::ReadFile(top + c.reached + "/LIMITS.CTL"), kRewritten);
    }
  }
}

// A link on the RA path named with terminal codes is shown in the refusal as \xNN.
TEST(RootRunOverAUsersBoard, LinkNamedWithTerminalCodes) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  for (const Program program : {Program::kHourgate, Program::kHgsetup, Program::kHgview}) {
    SCOPED_TRACE(NameOf(program));
    Layout layout(0755, kNobody);
    const std::string top = layout.top.path();
    fs::create_directory(top + "rootboard");
    Give(top + "rootboard", {0, 0, 0755});
    WriteOwnedBoard(top + "rootboard", {0, 0, 0644});
    fs::create_directory(top + "home");
    Give(top + "home", kNobody);
    Link(top + "rootboard", top + "home/\x1b]2;PWNED\a", kOrdinaryUser);
    const Tree before = TreeOf(top);
    const ProgramRun run = test::RunProgram(StartOf(program, top + "home/\x1b]2;PWNED\a/"));
    const std::string link = top + "home/\\x1B]2;PWNED\\x07";
    ExpectRun(run, program,
              {FirstFailureOf(program),
               std::string(NameOf(program)) + ": " + link + "/: the link " + link + " belongs to uid " +
                   std::to_string(kOrdinaryUser) + ", not to root or to " + Who(0) + ", the owner of " + top +
                   "rootboard/; give RA the directory's own path or chown -h root the link\n"});
    EXPECT_EQ(TreeOf(top), before) << "something was created or changed";
  }
}

// A root run that cannot give up root (its bounding set lacks the capabilities to switch)
// does not go on as root.
TEST(RootRunOverAUsersBoard, ImpossibleSwitch) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  const fs::path setpriv = "/usr/bin/setpriv";
  if (!fs::exists(setpriv)) GTEST_SKIP() << "setpriv is not installed";
  const std::vector<std::string> wrapper = {setpriv.string(), "--bounding-set=-setuid,-setgid"};
  for (const Program program : {Program::kHourgate, Program::kHgsetup, Program::kHgview}) {
    SCOPED_TRACE(NameOf(program));
    Layout layout(0755, kNobody);
    if (program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, kNobodyFile);
    } else {
      WriteOwnedBoard(layout.board, kNobodyFile);
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = test::RunProgram(StartOf(program, layout.board, std::nullopt, wrapper));
    ExpectRun(run, program,
              {FirstFailureOf(program), std::string(NameOf(program)) + ": " + layout.board + ": cannot become " +
                                            NameOf(kOrdinaryUser) + " (uid 65534): setgroups: Operation not permitted\n"});
    EXPECT_EQ(TreeOf(layout.top.path()), before);
  }
}

}  // namespace
}  // namespace hg::maintenance
