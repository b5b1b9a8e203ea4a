// Every file operation of a maintenance run fails in turn, in each kind of run
// that reaches different operations: each failure shows the message that names
// the work under way, ends with status 1, keeps what the earlier steps did and
// leaves every replaced file whole, old or new, with no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "common/platform.h"
#include "maintenance/run_driver.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using hg::testing::FaultRun;
using hg::testing::FileMap;
using hg::testing::kCompletes;
using hg::testing::LastPositionOf;
using hg::testing::PositionOf;
using testing::ActivityBytes;
using testing::At;
using testing::ControlBytes;
using testing::CrLf;
using testing::LineOf;

// What stands on the console above the message of a failure in a step.
enum class Shown { kNothing, kStatusLine, kReport };

struct Operation {
  std::string name;     // "<operation> <file>"
  std::string message;  // what a failure of the operation shows, or kCompletes
};

struct Step {
  Shown shown;
  std::vector<Operation> operations;
};

// The file operations of each step of a run, in order, each with the message that
// its failure shows. A text file is read 64 KiB at a time, and a last read finds its
// end; the eight values of the control file lie in its first read. A file being
// written goes out 64 KiB at a time, and what is left at its close. The hour counts
// are read after a read-write open; when that open is refused the file is opened
// write-only, and the read then fails with the read message. The roll-over's
// destination only takes a write, so a refused read-write open of TIMELOG.OLD there
// costs nothing. The lock file opens read-only when it cannot be opened for writing;
// its close at the end of the run releases the lock, and a failing close changes
// nothing.
const Step kTakeLock = {Shown::kNothing,
                        {{"open-update HOURGATE.LCK", kCompletes},
                         {"lock HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"}}};
const Step kReleaseLock = {Shown::kReport, {{"close HOURGATE.LCK", kCompletes}}};
// Forcing the directory is as much as the system allows: a run goes on when it fails.
const Operation kSyncDirectory = {"sync-directory ", kCompletes};
// The control file and the report reach the disk at the end of an acting run.
const Step kEndRun = {Shown::kReport, {kSyncDirectory, {"close HOURGATE.LCK", kCompletes}}};
const Step kLoadControl = {Shown::kNothing,
                           {{"open-read HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                            {"read HOURGATE.CTL", "ERROR READING HOURGATE.CTL"},
                            {"close HOURGATE.CTL", "ERROR READING HOURGATE.CTL"}}};

Step ReadLimitsOld(Shown shown, int reads) {
  Step step{shown, {{"open-read LIMITS.OLD", "ERROR OPENING LIMITS.OLD"}}};
  step.operations.insert(step.operations.end(), reads, {"read LIMITS.OLD", "ERROR READING LIMITS.OLD"});
  step.operations.push_back({"close LIMITS.OLD", "ERROR READING LIMITS.OLD"});
  return step;
}

Step WriteLimitsCtl(int writes) {
  Step step{Shown::kReport,
            {{"resolve LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
             {"open-temporary LIMITS.CTL", "ERROR OPENING LIMITS.CTL"}}};
  step.operations.insert(step.operations.end(), writes, {"write LIMITS.CTL", "ERROR WRITING LIMITS.CTL"});
  step.operations.insert(step.operations.end(), {{"sync LIMITS.CTL", "ERROR WRITING LIMITS.CTL"},
                                                 {"close LIMITS.CTL", "ERROR WRITING LIMITS.CTL"},
                                                 {"rename LIMITS.CTL", "ERROR WRITING LIMITS.CTL"}});
  // The new limits are forced to the disk before the hour is stored as done.
  step.operations.push_back(kSyncDirectory);
  return step;
}

const Step kCountLimits = ReadLimitsOld(Shown::kNothing, 2);
const Step kSnapshotCounts = {Shown::kNothing,
                              {{"open-update TIMELOG.OLD", "ERROR READING TIMELOG.OLD"},
                               {"read TIMELOG.OLD", "ERROR READING TIMELOG.OLD"},
                               {"close TIMELOG.OLD", "ERROR READING TIMELOG.OLD"}}};
const Step kLogCounts = {Shown::kNothing,
                         {{"open-update TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                          {"read TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                          {"close TIMELOG.BBS", "ERROR READING TIMELOG.BBS"}}};
const Step kRollOver = {Shown::kNothing,
                        {{"open-update TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                         {"open-update TIMELOG.OLD", kCompletes},
                         {"read TIMELOG.BBS", "ERROR READING TIMELOG.BBS"},
                         {"write TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
                         {"sync TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"},
                         {"close TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"},
                         {"close TIMELOG.OLD", "ERROR WRITING TIMELOG.OLD"}}};
Step SaveControlStep(Shown shown) {
  return {shown,
          {{"resolve HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
           {"open-temporary HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
           {"write HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL"},
           {"sync HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL"},
           {"close HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL"},
           {"rename HOURGATE.CTL", "ERROR WRITING HOURGATE.CTL"}}};
}
// The new period is stored, and forced to the disk, before TIMELOG.BBS may be deleted.
Step StorePeriod() {
  Step step = SaveControlStep(Shown::kNothing);
  step.operations.push_back(kSyncDirectory);
  return step;
}
const Step kStorePeriod = StorePeriod();
const Step kDeleteLog = {Shown::kNothing, {{"remove TIMELOG.BBS", "ERROR WRITING TIMELOG.OLD"}}};
const Step kAdjustLimits = ReadLimitsOld(Shown::kStatusLine, 2);
const Step kWriteLimits = WriteLimitsCtl(1);
const Step kSaveControl = SaveControlStep(Shown::kReport);
const Step kWriteReport = {Shown::kReport,
                           {{"resolve HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"},
                            {"open-temporary HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"},
                            {"write HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"},
                            {"sync HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"},
                            {"close HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"},
                            {"rename HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"}}};

const std::string kLimitsOld = CrLf({"10 60 100 200 400 800 1600", "20 90 200 400 800 1600 3200"});

// One kind of run: its control file, the status line it prints, its steps in
// order and the LIMITS.OLD it reads.
struct Variant {
  std::string name;
  ControlSettings control;
  std::string statusLine;  // empty for a run that stops at the hour gate
  std::vector<Step> steps;
  std::string limitsOld = kLimitsOld;
};

// Weekly; the runs fall on May 14, in the second week, so a stored index of 1
// begins a new period and 0 does not.
ControlSettings Control(int16_t delete_switch, int16_t period_index, int16_t last_hour = 13) {
  return {.period = 1,
          .range = 1,
          .deleteSwitch = delete_switch,
          .lastMonth = 5,
          .lastDay = 13,
          .lastHour = last_hour,
          .periodIndex = period_index};
}

const Variant kVariants[] = {
    {"NewPeriodKeepingTheLog",
     Control(0, 1),
     "New Period .. Update TIMELOG.BBS",
     {kTakeLock, kLoadControl, kCountLimits, kSnapshotCounts, kLogCounts, kRollOver, kStorePeriod,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    {"NewPeriodDeletingTheLog",
     Control(1, 1),
     "New Period .. Copy and Delete TIMELOG.BBS",
     {kTakeLock, kLoadControl, kCountLimits, kSnapshotCounts, kRollOver, kStorePeriod, kDeleteLog,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    // Below 0 the log is read for its growth and still deleted at a new period.
    {"NewPeriodWithDeleteSwitchBelowZero",
     Control(-1, 1),
     "New Period .. Copy and Delete TIMELOG.BBS",
     {kTakeLock, kLoadControl, kCountLimits, kSnapshotCounts, kLogCounts, kRollOver, kStorePeriod, kDeleteLog,
      kAdjustLimits, kWriteLimits, kSaveControl, kWriteReport, kEndRun}},
    {"NoNewPeriodReadingTheLog",
     Control(0, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, kCountLimits, kSnapshotCounts, kLogCounts, kAdjustLimits, kWriteLimits,
      kSaveControl, kWriteReport, kEndRun}},
    {"NoNewPeriodWithoutTheLog",
     Control(1, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, kCountLimits, kSnapshotCounts, kAdjustLimits, kWriteLimits, kSaveControl,
      kWriteReport, kEndRun}},
    {"NoNewPeriodWithALargeLimitsOld",
     Control(1, 0),
     "Standard Hourly Maintenence",
     {kTakeLock, kLoadControl, ReadLimitsOld(Shown::kNothing, 3), kSnapshotCounts,
      ReadLimitsOld(Shown::kStatusLine, 3), WriteLimitsCtl(1), kSaveControl, kWriteReport, kEndRun},
     // Read in two reads and a third that finds the end, and rewritten as 93000 bytes that go
     // out in one write.
     hg::testing::LargeLimitsFile()},
    {"NothingToDo",
     Control(0, 1, 14),
     "",
     {kTakeLock, kLoadControl, {Shown::kNothing, kReleaseLock.operations}}},
};

FileMap StartFiles(const ControlSettings &control, const std::string &limits_old = kLimitsOld) {
  return {
      {"HOURGATE.LCK", ""},
      {"HOURGATE.CTL", ControlBytes(control)},
      {"LIMITS.OLD", limits_old},
      {"LIMITS.CTL", "the previous LIMITS.CTL\r\n"},
      {"HOURGATE.TXT", "the previous report\r\n"},
      {"TIMELOG.OLD", ActivityBytes({{14, 10}}, "old      ") + "the rest of the snapshot"},
      {"TIMELOG.BBS", ActivityBytes({{14, 20}}, "bbs      ") + "the rest of RA's log"},
  };
}

int RunMaintenanceOver(FileSystem &fs, const std::string &directory, std::string &transcript,
                       std::string &errors) {
  RecordingConsole console;
  FixedClock clock(At(5, 14, 14, 5, 9));
  const MapEnvironment environment = testing::EnvironmentWith("RA", directory);
  hg::testing::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunMaintenance(host);
  transcript = console.transcript();
  errors = console.errors();
  return status;
}

// The files a run replaces or changes, each with the operation that completes
// its change.
const std::pair<const char *, const char *> kChanges[] = {{"TIMELOG.OLD", "write TIMELOG.OLD"},
                                                          {"LIMITS.CTL", "rename LIMITS.CTL"},
                                                          {"HOURGATE.CTL", "rename HOURGATE.CTL"},
                                                          {"HOURGATE.TXT", "rename HOURGATE.TXT"}};

// What a roll-over stores before the end of the run: the end of the run's eight
// values with the last hour (the seventh) still as loaded.
std::string RolledOverControl(const FileMap &start, const FaultRun &clean) {
  std::vector<std::string> lines;
  for (size_t line = 0; line < 8; ++line) lines.push_back(LineOf(clean.files.at("HOURGATE.CTL"), line));
  lines[6] = LineOf(start.at("HOURGATE.CTL"), 6);
  return CrLf(lines);
}

// The directory after a run that failed at operation `fail_at`: each file as
// the clean run left it once the operation that completes its change has been
// done, else as it started; HOURGATE.CTL as the roll-over stored it when only
// its first replacement was done.
FileMap FilesAfterFailure(const FileMap &start, const FaultRun &clean, int fail_at) {
  const auto done = [&](const std::string &operation) {
    const int position = PositionOf(clean, operation);
    return position != 0 && position < fail_at;
  };
  FileMap files = start;
  for (const auto &[name, done_by] : kChanges) {
    if (done(done_by)) files[name] = clean.files.at(name);
  }
  const int last_save = LastPositionOf(clean, "rename HOURGATE.CTL");
  if (done("rename HOURGATE.CTL") && last_save >= fail_at)
    files["HOURGATE.CTL"] = RolledOverControl(start, clean);
  if (done("remove TIMELOG.BBS")) files.erase("TIMELOG.BBS");
  return files;
}

void PrintTo(const Variant &variant, std::ostream *out) { *out << variant.name; }

class RunDriverFaultTest : public ::testing::TestWithParam<Variant> {};

TEST_P(RunDriverFaultTest, EveryOperationFailsUnderItsStage) {
  const Variant &variant = GetParam();
  const FileMap start = StartFiles(variant.control, variant.limitsOld);
  const FaultRun clean = hg::testing::RunWithFault(start, 0, RunMaintenanceOver);
  ASSERT_EQ(clean.status, 0) << clean.transcript;
  ASSERT_EQ(clean.errors, "");

  std::vector<Operation> table;
  std::vector<Shown> shown;
  for (const Step &step : variant.steps) {
    table.insert(table.end(), step.operations.begin(), step.operations.end());
    shown.insert(shown.end(), step.operations.size(), step.shown);
  }
  std::vector<std::string> names;
  for (const Operation &operation : table) names.push_back(operation.name);
  ASSERT_EQ(clean.operations, names) << "the operations of the steps, in the order of the steps";

  const std::string status_shown = kClear + variant.statusLine + (variant.statusLine.empty() ? "" : "\n");
  ASSERT_EQ(clean.transcript.substr(0, status_shown.size()), status_shown);
  for (const auto &[name, done_by] : kChanges) {
    if (PositionOf(clean, done_by) != 0) {
      ASSERT_NE(clean.files.at(name), start.at(name)) << name << " must change to tell old from new";
    }
  }
  ASSERT_EQ(clean.files, FilesAfterFailure(start, clean, static_cast<int>(table.size()) + 1))
      << "a file changes only through its operation";

  for (int n = 1; n <= static_cast<int>(table.size()); ++n) {
    const Operation &operation = table[n - 1];
    SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + operation.name);
    const FaultRun run = hg::testing::RunWithFault(start, n, RunMaintenanceOver);
    ASSERT_GE(run.operations.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::equal(run.operations.begin(), run.operations.begin() + n, clean.operations.begin()))
        << "the run up to the failure is the clean run";
    if (operation.message == kCompletes) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.transcript, clean.transcript);
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(run.files, clean.files);
      continue;
    }
    const Shown above = shown[n - 1];
    const std::string screen = above == Shown::kNothing      ? kClear
                               : above == Shown::kStatusLine ? status_shown
                                                             : clean.transcript;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.transcript, screen + operation.message + "\n");
    EXPECT_EQ(run.errors, hg::testing::ReasonLineOf("hourgate", operation.name));
    EXPECT_EQ(hg::testing::ForcedAfter(run, n), hg::testing::ChangedSinceForced(clean, n) ? 1 : 0)
        << "after a failure the directory is forced when a change waits for it";
    EXPECT_EQ(run.files, FilesAfterFailure(start, clean, n));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunDriverFaultTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant> &info) { return info.param.name; });

// A single refused open of an activity log falls back to another access, so
// only a file that no access opens fails under its open stage: in the hour
// counts, or in the roll-over when the counts did not need the file or already
// had it.
TEST(ActivityLogOpens, FileThatNoAccessOpensFailsUnderItsOpenStage) {
  struct Case {
    std::string name;
    int16_t deleteSwitch;
    std::string file;
    int spared;  // opens of the file let through before the refusals begin
    std::string message;
  };
  const Case cases[] = {
      {"snapshot in the counts", 0, "TIMELOG.OLD", 0, "ERROR OPENING TIMELOG.OLD"},
      {"log in the counts", 0, "TIMELOG.BBS", 0, "ERROR OPENING TIMELOG.BBS"},
      {"log in the roll-over", 1, "TIMELOG.BBS", 0, "ERROR OPENING TIMELOG.BBS"},
      {"snapshot in the roll-over", 1, "TIMELOG.OLD", 1, "ERROR OPENING TIMELOG.OLD"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const FileMap start = StartFiles(Control(c.deleteSwitch, 1));
    hg::testing::TempDir dir;
    for (const auto &[name, bytes] : start) dir.Write(name, bytes);
    const auto real = platform::MakeRealFileSystem();
    FaultyFileSystem faulty(
        *real, [&, opens = 0](const std::string &operation, const std::string &path) mutable {
          return operation.rfind("open-", 0) == 0 && path == dir / c.file && ++opens > c.spared;
        });
    std::string transcript;
    std::string errors;
    EXPECT_EQ(RunMaintenanceOver(faulty, dir.path(), transcript, errors), 1);
    EXPECT_EQ(transcript, kClear + c.message + "\n");
    for (const auto &[name, bytes] : start) EXPECT_EQ(dir.Read(name), bytes) << name;
    EXPECT_EQ(dir.Names().size(), start.size());
  }
}

}  // namespace
}  // namespace hg::maintenance
