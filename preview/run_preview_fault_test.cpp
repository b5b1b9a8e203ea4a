// Every file operation of hgview fails in turn: each failure ends with status 1, no listing
// and the one line that names the file as the failing operation found it and the reason,
// and nothing on the board changes.
#include "preview/run_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/host.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::preview {
namespace {

using test::FaultRun;
using test::FileMap;

// A weekly board in range 1 whose last acting run was at 10:05 on May 14, with both logs.
const FileMap kStart = {
    {"HOURGATE.CTL", test::ControlBytes({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 14,
                                         .lastHour = 10, .periodIndex = 1})},
    {"LIMITS.OLD", test::CrLf({"10 60 100 200 400 800 1600", "20 90 200 400"})},
    {"LIMITS.CTL", "the previous LIMITS.CTL\r\n"},
    {"TIMELOG.OLD", test::ActivityBytes({{9, 5}, {20, 100}}, "05-07-24 ")},
    {"TIMELOG.BBS", test::ActivityBytes({{9, 19}, {14, 42}, {20, 100}}, "05-14-24 ")},
};

int RunPreviewOver(FileSystem& fs, const std::string& directory, std::string& transcript, std::string& errors) {
  test::RecordingConsole console;
  test::RecordingConsole error_lines;
  test::FixedClock clock(test::At(5, 14, 10, 30));
  const test::MapEnvironment environment = test::EnvironmentWith("RA", directory);
  test::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunPreview({}, host, error_lines);
  transcript = console.transcript();
  errors = error_lines.transcript();
  return status;
}

// The operations of a preview, in order: the control file, LIMITS.OLD counted and then read,
// and the two logs, each read only. Each file is first looked up by its name ("kind NAME":
// in capitals, then on a board spelt in lower case in lower case); a look that fails fails
// as its open would. A text file's size is asked for its limit before it is read; a failing
// query of it costs nothing, as the reads stop at the limit anyway.
const std::vector<std::string> kOperations = {
    "kind HOURGATE.CTL", "open-read HOURGATE.CTL", "size HOURGATE.CTL", "read HOURGATE.CTL",
    "close HOURGATE.CTL",
    "kind LIMITS.OLD",   "open-read LIMITS.OLD",   "size LIMITS.OLD",   "read LIMITS.OLD",   "close LIMITS.OLD",
    "kind LIMITS.OLD",   "open-read LIMITS.OLD",   "size LIMITS.OLD",   "read LIMITS.OLD",   "close LIMITS.OLD",
    "kind TIMELOG.OLD",  "open-read TIMELOG.OLD",  "read TIMELOG.OLD",  "close TIMELOG.OLD",
    "kind TIMELOG.BBS",  "open-read TIMELOG.BBS",  "read TIMELOG.BBS",  "close TIMELOG.BBS",
};

class RunPreviewFaultTest : public ::testing::TestWithParam<test::Spelling> {};

TEST_P(RunPreviewFaultTest, EveryOperation) {
  const FileMap board = test::SpeltAs(kStart, GetParam());
  const FaultRun spelt_clean = test::RunWithFault(board, 0, RunPreviewOver);
  const FaultRun clean = test::InCapitals(spelt_clean);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.errors, "");
  ASSERT_NE(clean.transcript, "");
  ASSERT_EQ(test::WithoutRepeats(clean.operations), kOperations);

  for (int n = 1; n <= static_cast<int>(clean.operations.size()); ++n) {
    const std::string& spelt = spelt_clean.operations[n - 1];
    SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + spelt);
    const FaultRun run = test::RunWithFault(board, n, RunPreviewOver);
    ASSERT_TRUE(test::SameOperationsUpTo(run, spelt_clean, n)) << "the run up to the failure is the clean run";
    if (spelt.starts_with("size ")) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.transcript, spelt_clean.transcript);
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.transcript, "");
      EXPECT_EQ(run.errors, test::ReasonLineOf("hgview", spelt));
    }
    EXPECT_EQ(test::DirectorySyncsAfter(run, 0), 0) << "a preview fsyncs nothing";
    EXPECT_EQ(run.files, board);
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, RunPreviewFaultTest,
                         ::testing::Values(test::Spelling::kCapitals, test::Spelling::kLowerCase),
                         [](const auto& info) { return "Start" + test::SuffixOf(info.param); });

}  // namespace
}  // namespace hg::preview
