// A board set up by HGSETUP and then run by HOURGATE, both in-process: what setup leaves is
// what the maintenance run reads, whatever line ends the sysop's LIMITS.CTL has.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/file_names.h"
#include "common/host.h"
#include "setup/run_setup.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::setup {
namespace {

using test::ActivityBytes;
using test::At;
using test::Board;
using test::CrLf;

const std::vector<std::string> kLevels = {
    "10 30 100 200 400 800 1600", "20 45 200 400 800 1600 3200", "30 60 300 600 1200 2400 4800",
    "40 75 400 800 1600 3200 6400", "50 90 500 1000 2000 4000 8000",
    "60 120 600 1200 2400 4800 9600", "70 180 700 1400 2800 5600 11200"};

std::string WithLineEnd(const std::vector<std::string>& lines, const std::string& end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

struct SetupRun {
  int status = -1;
  std::string errors;
};

// Setup answered weekly, range 1, K-bytes recomputed when `kbytes` is "1", log kept, May 14.
SetupRun SetUpBoard(Board& board, const std::string& kbytes = "0", FileSystem* fs = nullptr) {
  test::RecordingConsole console({board.dir().path(), "1", "1", kbytes, "0", "5", "14"});
  test::FixedClock clock(LocalTime{});
  const test::MapEnvironment environment;
  test::RecordingIdentity identity;
  Host host{fs != nullptr ? *fs : board.fs(), console, clock, environment, identity};
  return SetupRun{RunSetup(host), console.errors()};
}

// Setup, then a run at 14:05 that finds no calls and adds the whole range, 48 minutes, to
// every level.
void SetUpAndRun(Board& board, const std::string& limits_ctl) {
  board.Write("LIMITS.CTL", limits_ctl);
  ASSERT_EQ(SetUpBoard(board).status, 0);
  ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
}

// Limits ended by line feeds alone are copied and rewritten line by line.
TEST(SetupThenMaintenance, LineFeedOnlyLimits) {
  const std::string rewritten = CrLf({"10  78 100 200 400 800 1600 ", "20  93 200 400 800 1600 3200 ",
                                      "30  108 300 600 1200 2400 4800 ", "40  123 400 800 1600 3200 6400 ",
                                      "50  138 500 1000 2000 4000 8000 ", "60  168 600 1200 2400 4800 9600 ",
                                      "70  228 700 1400 2800 5600 11200 "});
  Board crlf;
  SetUpAndRun(crlf, WithLineEnd(kLevels, "\r\n"));
  Board lf;
  SetUpAndRun(lf, WithLineEnd(kLevels, "\n"));

  EXPECT_EQ(lf.Read("limits.old"), CrLf(kLevels));
  EXPECT_EQ(lf.Read("LIMITS.CTL"), rewritten);
  EXPECT_EQ(lf.Files(), crlf.Files());
}

// Setting up again takes back every line of LIMITS.CTL that HOURGATE's last rewrite holds,
// word for word, as the line of LIMITS.OLD it was made from, and copies the sysop's own lines;
// when that gives LIMITS.OLD again, LIMITS.OLD is kept.
TEST(SetupAgain, LastRewrite) {
  const std::vector<std::string> one_level = {"10 60 100 200 400 800 1600"};
  const std::string kept = ": HOURGATE's last rewrite of limits.old; limits.old kept";
  struct Case {
    std::string name;
    std::vector<std::string> limits;
    std::string kbytes;  // the K-byte answer of the setup before the run
    int calls;           // at hour 14 since that setup: 0 adds 48 minutes, 112 takes 16 away
    std::function<void(Board&)> afterRun;
    std::vector<std::string> limitsOld;  // after setting up again
    std::string note;                    // after the path of LIMITS.CTL; empty: none
  };
  const auto edit = [](std::string from, std::string to) {
    return [=](Board& board) {
      std::string limits = board.Read("LIMITS.CTL");
      limits.replace(limits.find(from), from.size(), to);
      board.Write("LIMITS.CTL", limits);
    };
  };
  const auto strip_trailing_blanks = [](Board& board) {
    std::string limits = board.Read("LIMITS.CTL");
    for (size_t at = limits.find(" \r\n"); at != std::string::npos; at = limits.find(" \r\n", at)) limits.erase(at, 1);
    board.Write("LIMITS.CTL", limits);
  };
  const auto nothing = [](Board&) {};
  std::vector<std::string> line_3_edited = kLevels;
  line_3_edited[2] = "30  109 300 600 1200 2400 4800 ";
  std::vector<std::string> line_added = kLevels;
  line_added.insert(line_added.begin() + 1, "15 40 150 300 600 1200 2400");
  std::vector<std::string> reordered = kLevels;
  std::swap(reordered[0], reordered[1]);
  std::vector<std::string> last_replaced = kLevels;
  last_replaced.back() = "70 200";
  std::vector<std::string> twelve_added = one_level;
  for (int level = 11; level <= 22; ++level) twelve_added.push_back(std::to_string(level) + " 60");
  const Case cases[] = {
      {"a rewrite at +48, K-bytes kept", kLevels, "0", 0, nothing, kLevels, kept},
      {"a rewrite at -16, K-bytes recomputed", kLevels, "1", 112, nothing, kLevels, kept},
      {"the rewrite's words written by hand", one_level, "0", 0,
       [&](Board& board) { board.Write("LIMITS.CTL", CrLf({"10 108 100 200 400 800 1600"})); }, one_level, kept},
      {"trailing blanks stripped", kLevels, "0", 0, strip_trailing_blanks, kLevels, kept},
      {"LF line ends", kLevels, "0", 0, [](Board& board) {
         std::string limits = board.Read("LIMITS.CTL");
         std::erase(limits, '\r');
         board.Write("LIMITS.CTL", limits);
       }, kLevels, kept},
      {"a line changed by hand", kLevels, "0", 0, edit("30  108", "30  109"), line_3_edited,
       ": 6 lines taken back from limits.old; line 3 copied as edited"},
      {"a line added, trailing blanks stripped", kLevels, "0", 0,
       [&](Board& board) {
         strip_trailing_blanks(board);
         edit("\r\n", "\r\n15 40 150 300 600 1200 2400\r\n")(board);
       },
       line_added, ": 7 lines taken back from limits.old; line 2 copied as edited"},
      {"lines reordered", kLevels, "0", 0,
       [](Board& board) {
         std::string limits = board.Read("LIMITS.CTL");
         const size_t second = limits.find("\r\n") + 2;
         const size_t third = limits.find("\r\n", second) + 2;
         board.Write("LIMITS.CTL", limits.substr(second, third - second) + limits.substr(0, second) + limits.substr(third));
       },
       reordered, ": 7 lines taken back from limits.old"},
      {"K-bytes recomputed, the last line replaced", kLevels, "1", 112,
       [](Board& board) {
         std::string limits = board.Read("LIMITS.CTL");
         limits.erase(limits.rfind("70 "));
         board.Write("LIMITS.CTL", limits + "70 200\r\n");
       },
       last_replaced, ": 6 lines taken back from limits.old; line 7 copied as edited"},
      {"twelve lines added", one_level, "0", 0,
       [](Board& board) {
         std::string limits = board.Read("LIMITS.CTL");
         for (int level = 11; level <= 22; ++level) limits += std::to_string(level) + " 60\r\n";
         board.Write("LIMITS.CTL", limits);
       },
       twelve_added,
       ": 1 line taken back from limits.old; lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more copied as edited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Write("LIMITS.CTL", CrLf(c.limits));
    ASSERT_EQ(SetUpBoard(board, c.kbytes).status, 0);
    board.Write("timelog.bbs", ActivityBytes({{14, c.calls}}));
    ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
    ASSERT_NE(board.Read("LIMITS.CTL"), CrLf(c.limits)) << "the run changed the limits";
    c.afterRun(board);
    const std::string limits_ctl = board.Read("LIMITS.CTL");
    const SetupRun again = SetUpBoard(board);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(board.Read("limits.old"), CrLf(c.limitsOld));
    EXPECT_EQ(again.errors, c.note.empty() ? "" : "hgsetup: " + board.Path("LIMITS.CTL") + c.note + "\n");
    EXPECT_EQ(board.Read("LIMITS.CTL"), limits_ctl);
  }
}

// The largest LIMITS.OLD a run accepts, 32 767 lines of short K-byte words that the rewrite
// lengthens, just under 4 MiB: rewritten at +48 with the K-bytes recomputed, the LIMITS.CTL
// of that run is accepted by setup, which tells it for the last rewrite.
TEST(SetupThenMaintenance, LargestLimitsOld) {
  const std::string words = std::string(56, 'w') + " " + std::string(55, 'v');
  const std::string line = "1 1 1 1 1 1 1 " + words;  // 128 bytes with CR LF
  std::string limits;
  for (int i = 0; i < 32767; ++i) limits += line + "\r\n";
  ASSERT_LT(limits.size(), 4u << 20);
  Board board;
  board.Write("LIMITS.CTL", limits);
  ASSERT_EQ(SetUpBoard(board, "1").status, 0);
  ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
  const std::string rewritten = board.Read("LIMITS.CTL");
  EXPECT_EQ(test::LineOf(rewritten, 0), "1  49  44  176  352  704  1408  " + words);
  const SetupRun again = SetUpBoard(board);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.errors, "hgsetup: " + board.Path("LIMITS.CTL") +
                              ": HOURGATE's last rewrite of limits.old; limits.old kept\n");
  EXPECT_EQ(board.Read("limits.old"), limits);
  EXPECT_EQ(board.Read("LIMITS.CTL"), rewritten);
}

// A report that tells no change (none, a line beyond the longest text before its fifth, or
// larger than 1 MiB) leaves nothing to take back: every line of LIMITS.CTL is copied.
TEST(SetupAgain, NoReportedChange) {
  struct Case {
    const char* name;
    std::function<void(Board&)> spoil;
  };
  const Case cases[] = {
      {"no HOURGATE.TXT", [](Board& board) { std::filesystem::remove(board.Path("HOURGATE.TXT")); }},
      {"a report line beyond the longest text",
       [](Board& board) {
         std::string report = board.Read("HOURGATE.TXT");
         report.insert(report.find("\r\n"), std::string(32767, ' '));
         board.Write("HOURGATE.TXT", report);
       }},
      {"a report over 1 MiB after its fifth line",
       [](Board& board) { board.Write("HOURGATE.TXT", board.Read("HOURGATE.TXT") + std::string(1 << 20, ' ')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Write("LIMITS.CTL", CrLf(kLevels));
    ASSERT_EQ(SetUpBoard(board).status, 0);
    ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
    c.spoil(board);
    const std::string rewrite = board.Read("LIMITS.CTL");
    const SetupRun again = SetUpBoard(board);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(board.Read("limits.old"), rewrite);
  }
}

// The look for the last rewrite is no step of the setup: when HOURGATE.TXT or limits.old
// cannot be read, there is nothing to compare with and the copy is made.
TEST(SetupAgain, FailingLook) {
  for (const char* unreadable : {"HOURGATE.TXT", "limits.old"}) {
    SCOPED_TRACE(unreadable);
    Board board;
    board.Write("LIMITS.CTL", CrLf(kLevels));
    ASSERT_EQ(SetUpBoard(board).status, 0);
    ASSERT_EQ(board.Run(At(5, 14, 14, 5)).status, 0);
    const std::string rewrite = board.Read("LIMITS.CTL");
    const std::string path = ResolveFileName(board.fs(), board.Path(unreadable));  // as the run finds it
    test::FaultyFileSystem faulty(board.fs(), [&](const std::string& operation, const std::string& on) {
      return operation == "read" && on == path;
    });
    const SetupRun again = SetUpBoard(board, "0", &faulty);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(board.Read("limits.old"), rewrite);
  }
}

// A limits.old that HOURGATE could not rewrite gives setup nothing to compare with: the
// copy is made, with no failure.
TEST(SetupAgain, LimitsOldNoRunCouldRewrite) {
  Board board;
  board.Write("LIMITS.OLD", CrLf({"10 40000 100 200 400 800 1600"}));
  board.Write("HOURGATE.TXT", "banner\r\n\r\naverage\r\n\r\nNo Change to Limits.ctl Using Range 48 \r\n");
  board.Write("LIMITS.CTL", CrLf({"10  60 100 200 400 800 1600 "}));
  const SetupRun again = SetUpBoard(board);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.errors, "");
  EXPECT_EQ(board.Read("LIMITS.OLD"), CrLf({"10  60 100 200 400 800 1600 "}));
}

}  // namespace
}  // namespace hg::setup
