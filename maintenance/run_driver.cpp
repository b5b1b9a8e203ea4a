#include "maintenance/run_driver.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/board_lock.h"
#include "common/board_paths.h"
#include "common/board_start.h"
#include "common/exit_status.h"
#include "common/failure_report.h"
#include "common/file_work.h"
#include "maintenance/control.h"
#include "maintenance/limits.h"
#include "maintenance/period.h"
#include "maintenance/report.h"
#include "maintenance/run_clock.h"
#include "maintenance/usage.h"

namespace hg::maintenance {

namespace {

constexpr std::string_view kProgram = "hourgate";

// What a run carries from its start to its failure handler: the lock, the board, the notes
// not yet shown and the file work.
struct RunState {
  explicit RunState(FileSystem& fs) : work(fs) {}

  BoardLock lock;  // before the file work, so that it is released after it
  RunClock clock;
  std::string raDirectory;
  BoardPaths paths;
  std::vector<std::string> notes;  // odd input read on through, not yet shown
  FileWork work;
};

void StartUp(Host& host, RunState& run) {
  ClearScreen(host.console);
  run.clock = CaptureRunClock(host.clock);
  run.raDirectory = ResolveRaDirectory(host.console, host.environment);
  run.paths = BoardPathsIn(run.raDirectory);
}

void ShowNothingToDo(Console& console, std::string_view banner) {
  WriteLine(console, {banner});
  WriteLine(console, {});
  WriteLine(console, {kNothingToDo});
  WriteLine(console, {});
}

// Replacements of these files that a run killed outright left unfinished.
void RemoveLeftoverTemporaries(FileWork& work, const BoardPaths& paths) {
  for (const std::string* path : {&paths.limitsOld, &paths.limitsCtl, &paths.control, &paths.report}) {
    work.files().RemoveLeftoverTemporaries(*path);
  }
}

// Each note on a line of standard error as soon as its step is done, so that a failure
// later in the run does not hide it.
void ShowNotes(Console& console, RunState& run) {
  for (const std::string& note : run.notes) console.WriteErrorLine(std::string(kProgram) + ": " + note);
  run.notes.clear();
}

int EndRun(RunState& run) {
  run.work.SyncChanges();
  return kExitSuccess;
}

// Every step from the board's directory on, in the order that fixes which file operation
// each failure can come from.
int GuardedRun(Host& host, RunState& run) {
  // The directory, then the lock file: one that cannot be opened or locked, or a board the
  // run may not work on, fails under the control file's open message, with nothing opened.
  const StartWords start{kProgram, {kOpenControl, run.paths.control}, kLockHeld};
  // What the console showed reaches its pipe or file before each step that makes a change
  // durable, so that a run killed in it still shows what it did: the start flushes it.
  if (EnterBoardAs(host, run.work, run.raDirectory, start) != BoardStart::kGoOn) return kExitFailure;
  // The hour gate is decided under the lock, so of the runs that start together in a new
  // hour exactly one acts. A missing lock file is made only beside a control file, so that a
  // wrong RA directory is left as it was.
  if (TakeBoardLock(host, run.work, run.lock, run.paths.lock, start, run.paths.control) != BoardStart::kGoOn) {
    return kExitFailure;
  }
  const LoadedControl control = LoadControl(run.work, run.paths.control);
  const ControlSettings& settings = control.settings;
  if (IsSameHour(settings, run.clock)) {
    ShowNothingToDo(host.console, kBanner);
    host.console.Flush();
    return EndRun(run);
  }
  RemoveLeftoverTemporaries(run.work, run.paths);
  // A period value out of range is refused as the control file is read.
  const PeriodDecision period =
      DecideUnder(kReadControl, control.path, [&] { return DecidePeriod(settings, run.clock); });
  const int16_t line_count = CountLimitsLines(run.work, run.paths.limitsOld, run.notes);
  const LoadedCounts counts = LoadHourCounts(run.work, run.paths, settings.deleteSwitch, run.notes);
  ShowNotes(host.console, run);
  const int16_t next_period_index = AdvancePeriodIndex(settings.period, period.periodIndex);
  std::string status_line{kStandardStatus};
  StepShown last_step = counts.lastRead;
  if (period.newPeriod) {
    const RolledOver rolled = RollOverLog(run.work, run.paths, RolledOverState(settings, run.clock, next_period_index));
    status_line = rolled.statusLine;
    last_step = rolled.lastStep;
  }
  PrintStatusLine(host.console, status_line);
  // A days divisor of 0 fails under the message of the last log step before it.
  const UsageMeasure usage = DecideUnder(last_step.stage, last_step.path,
                                         [&] { return ComputeAdjustment(counts.counts, settings, run.clock); });
  const LimitsRewrite limits =
      AdjustLimits(run.work, run.paths.limitsOld, line_count, usage.change, settings.kbyteSwitch);
  const ReportLines report = BuildReportLines(settings.period, usage, host.clock);
  const ReportContent content{report, usage.rangeMaximum, limits.fromText, limits.toText};
  ShowReport(host.console, kBanner, content);
  host.console.Flush();
  WriteLimits(run.work, run.paths.limitsCtl, limits);
  // The rename of the new limits is fsynced before the hour is stored as done.
  run.work.SyncChanges();
  SaveControl(run.work, run.paths.control, EndOfRunState(settings, run.clock, next_period_index));
  WriteReportFile(run.work, run.paths.report, kBanner, content);
  return EndRun(run);
}

int ReportInputEnded(Console& console) {
  ReportStop(console, kInputEnded, kProgram, "standard input", "ended before the RA directory was given");
  return kExitFailure;
}

// The files of the failed step were closed, and its replacement rolled back, its target left
// as it was, as the step unwound; what the run did rename or delete stays so, and its
// directory is fsynced here. Then the failure's message.
int HandleRunFailure(Console& console, RunState& run, const Failure& failure) {
  ShowNotes(console, run);
  console.Flush();
  run.work.SyncChanges();
  ReportStageFailure(console, kProgram, run.work, failure);
  return kExitFailure;
}

}  // namespace

std::string ResolveRaDirectory(Console& console, const Environment& environment) {
  std::string directory = RaVariable(environment);
  if (directory.empty()) directory = AskText(console, kRaPrompt);
  return EndedAsDirectory(std::move(directory));
}

int RunMaintenance(Host& host) {
  RunState run(host.fs);
  try {
    StartUp(host, run);
  } catch (const Failure&) {
    // No file is touched before the failure handler is in force; the one thing that can
    // fail here is the prompt, when console input has ended.
    return ReportInputEnded(host.console);
  }
  try {
    return GuardedRun(host, run);
  } catch (const Failure& failure) {
    return HandleRunFailure(host.console, run, failure);
  } catch (const std::bad_alloc&) {
    // Memory run out outside the file work of a step, whose lookups, opens, reads and
    // rewrite fail under the step's own message.
    return HandleRunFailure(host.console, run, Failure(Stage{}, run.paths.control, "out of memory"));
  }
}

}  // namespace hg::maintenance
