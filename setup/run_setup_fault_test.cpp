// Every file operation of a setup fails in turn: each failure shows the message that names
// the work under way, ends with status 1, keeps what was done before it and leaves every
// replaced file whole, old or new, with no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "setup/run_setup.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::setup {
namespace {

using test::FaultRun;
using test::FileMap;
using test::kCompletes;
using test::PositionOf;

const FileMap kStart = {
    {"HOURGATE.LCK", ""},
    {"TIMELOG.BBS", std::string(71, 'b') + "more of the log"},
    {"TIMELOG.OLD", std::string(200, 'o')},
    {"LIMITS.CTL", "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n30 90\r\n"},
    {"LIMITS.OLD", "the previous pristine copy\r\n"},
    {"HOURGATE.CTL", " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\n 4 \r\n 17 \r\n 1 \r\n"},
};

int RunSetupOver(FileSystem& fs, const std::string& directory, std::string& transcript, std::string& errors) {
  test::RecordingConsole console({directory, "1", "2", "0", "1", "12", "25"});
  test::FixedClock clock(LocalTime{});
  test::MapEnvironment environment;
  test::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunSetup(host);
  transcript = console.transcript();
  errors = console.errors();
  return status;
}

// The message that a failure of each operation of setup shows. A refused read-write open
// falls back to write-only: the source then fails its read, while the destination takes
// its record as usual. The lock file falls back to read-only, and its close at the end
// changes nothing. Every file is first looked up by its name ("kind NAME": in capitals,
// then on a board spelt in lower case in lower case), and a file to be replaced is looked
// at again where its name resolves: a look that fails fails the step's open, and nothing
// is made beside a name that could not be seen.
const std::map<std::string, std::string> kMessages = {
    {"kind HOURGATE.LCK", "ERROR OPENING TIMELOG.BBS"},
    {"open-update HOURGATE.LCK", kCompletes},
    {"lock HOURGATE.LCK", "ERROR OPENING TIMELOG.BBS"},
    {"close HOURGATE.LCK", kCompletes},
    // Forcing the directory is as much as the system allows: setup goes on when it fails.
    {"sync-directory ", kCompletes},
    {"kind TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},
    {"open-update TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
    {"kind TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
    {"open-update TIMELOG.OLD", kCompletes},
    {"read TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
    {"write TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
    {"sync TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
    {"close TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"},
    {"close TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
    // The look for HOURGATE's last rewrite lists the directory for a HOURGATE.TXT that is not
    // there; a failure of the look leaves nothing to compare with, and the copy goes on.
    {"kind HOURGATE.TXT", kCompletes},
    {"list ", kCompletes},
    {"open-read HOURGATE.TXT", kCompletes},
    {"kind LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
    {"resolve LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
    {"open-temporary LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
    {"kind LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
    {"open-read LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
    // Asked for its limit: a failing query costs nothing, as the reads stop at it anyway.
    {"size LIMITS.CTL", kCompletes},
    {"read LIMITS.CTL", "ERROR READING LIMITS.CTL"},
    {"write LIMITS.OLD", "ERROR WRITING LIMITS.OLD"},
    {"sync LIMITS.OLD", "ERROR WRITING LIMITS.OLD"},
    {"close LIMITS.OLD", "ERROR WRITING LIMITS.OLD"},
    {"rename LIMITS.OLD", "ERROR WRITING LIMITS.OLD"},
    {"kind HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
    {"resolve HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
    {"open-temporary HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
    {"write HOURGATE.CTL", "ERROR WRITING HOURGATES.CTL"},
    {"sync HOURGATE.CTL", "ERROR WRITING HOURGATES.CTL"},
    {"close HOURGATE.CTL", "ERROR WRITING HOURGATES.CTL"},
    {"rename HOURGATE.CTL", "ERROR WRITING HOURGATES.CTL"},
};

// Operations made more than once whose failure shows another message each time, in their
// order in the run. LIMITS.CTL is read whole before the lock is taken, then again for the
// copy, whose files are closed together while LIMITS.OLD is put in place.
const std::map<std::string, std::vector<std::string>> kMessagesByTurn = {
    {"close LIMITS.CTL", {"ERROR READING LIMITS.CTL", "ERROR WRITING LIMITS.OLD"}},
};

// The message of the `n`th operation (1-based) of the clean run; none when the tables name
// no message for it.
const std::string* MessageOf(const FaultRun& clean, int n) {
  const std::string& operation = clean.operations[n - 1];
  if (const auto by_turn = kMessagesByTurn.find(operation); by_turn != kMessagesByTurn.end()) {
    const auto turn = static_cast<size_t>(std::count(clean.operations.begin(), clean.operations.begin() + n, operation));
    return turn <= by_turn->second.size() ? &by_turn->second[turn - 1] : nullptr;
  }
  const auto message = kMessages.find(operation);
  return message != kMessages.end() ? &message->second : nullptr;
}

// A file is new once the operation that puts its new content in place has been done.
std::string Expected(const FileMap& start, const FaultRun& clean, const std::string& name,
                     const std::string& done_by, int fail_at) {
  const int done = PositionOf(clean, done_by);
  return done != 0 && done < fail_at ? clean.files.at(name) : start.at(name);
}

// The board with a large LIMITS.CTL: read and copied in more pieces than a small one.
FileMap LargeStart() {
  FileMap start = kStart;
  start["LIMITS.CTL"] = test::LargeLimitsFile();
  return start;
}

class RunSetupFaultTest : public ::testing::TestWithParam<std::tuple<FileMap, test::Spelling>> {};

// Every operation fails under its stage, on a board spelt in capitals and on one spelt in
// lower case: the table names the files in capitals, and the reason line names each as the
// failing operation spelt it.
TEST_P(RunSetupFaultTest, EveryOperation) {
  const auto& [start, spelling] = GetParam();
  const FileMap board = test::SpeltAs(start, spelling);
  const FaultRun spelt_clean = test::RunWithFault(board, 0, RunSetupOver);
  const FaultRun clean = test::InCapitals(spelt_clean);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.errors, "");
  ASSERT_EQ(spelt_clean.files, test::SpeltAs(clean.files, spelling)) << "no file made beside another";
  ASSERT_GE(clean.operations.size(), 20u);
  const std::string day_answer = "ENTER TODAYS DATE 1 - 31 : 25\n";
  const std::string screens = clean.transcript.substr(0, clean.transcript.find(day_answer) + day_answer.size());

  for (int n = 1; n <= static_cast<int>(clean.operations.size()); ++n) {
    const std::string& spelt = spelt_clean.operations[n - 1];
    SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + spelt);
    const std::string* const message = MessageOf(clean, n);
    ASSERT_NE(message, nullptr) << "an operation the step tables do not name";
    const FaultRun run = test::RunWithFault(board, n, RunSetupOver);
    ASSERT_TRUE(test::SameOperationsUpTo(run, spelt_clean, n)) << "the run up to the failure is the clean run";
    if (*message == kCompletes) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.transcript, clean.transcript);
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(run.files, spelt_clean.files);
      EXPECT_EQ(test::DirectorySyncsAfter(run, 0), test::DirectorySyncsAfter(clean, 0)) << "the directory fsynced as cleanly";
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, screens + *message + "\n");
    EXPECT_EQ(run.errors, test::ReasonLineOf("hgsetup", spelt));
    EXPECT_EQ(test::DirectorySyncsAfter(run, n), test::ChangedSinceDirectorySync(clean, n) ? 1 : 0)
        << "after a failure the directory is forced when a change waits for it";
    FileMap expected = {
        {"HOURGATE.LCK", ""},
        {"TIMELOG.BBS", start.at("TIMELOG.BBS")},
        {"TIMELOG.OLD", Expected(start, clean, "TIMELOG.OLD", "write TIMELOG.OLD", n)},
        {"LIMITS.CTL", start.at("LIMITS.CTL")},
        {"LIMITS.OLD", Expected(start, clean, "LIMITS.OLD", "rename LIMITS.OLD", n)},
        {"HOURGATE.CTL", Expected(start, clean, "HOURGATE.CTL", "rename HOURGATE.CTL", n)},
    };
    EXPECT_EQ(run.files, test::SpeltAs(expected, spelling));
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, RunSetupFaultTest,
                         ::testing::Combine(::testing::Values(kStart, LargeStart()),
                                            ::testing::Values(test::Spelling::kCapitals,
                                                              test::Spelling::kLowerCase)),
                         [](const auto& info) {
                           return std::string(info.index / 2 == 0 ? "SmallLimitsCtl" : "LargeLimitsCtl") +
                                  test::SuffixOf(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace hg::setup
