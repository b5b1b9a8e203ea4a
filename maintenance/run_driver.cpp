#include "maintenance/run_driver.h"

#include <array>
#include <new>

#include "common/failure_report.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "maintenance/run_failure.h"

namespace hg::maintenance {

namespace {

constexpr std::string_view kProgram = "hourgate";

constexpr std::array<StageText, 14> kStages = {{{"ERROR OPENING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR READING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR OPENING LIMITS.OLD", "LIMITS.OLD"},
                                                 {"ERROR READING LIMITS.OLD", "LIMITS.OLD"},
                                                 {"ERROR OPENING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR READING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR OPENING TIMELOG.BBS", "TIMELOG.BBS"},
                                                 {"ERROR READING TIMELOG.BBS", "TIMELOG.BBS"},
                                                 {"ERROR WRITING TIMELOG.OLD", "TIMELOG.OLD"},
                                                 {"ERROR OPENING LIMITS.CTL", "LIMITS.CTL"},
                                                 {"ERROR WRITING LIMITS.CTL", "LIMITS.CTL"},
                                                 {"ERROR WRITING HOURGATE.CTL", "HOURGATE.CTL"},
                                                 {"ERROR OPENING HOURGATE.TXT", "HOURGATE.TXT"},
                                                 {"ERROR WRITING HOURGATE.TXT", "HOURGATE.TXT"}}};

const StageText& StageOf(int16_t stage) {
  if (stage < 1 || stage > static_cast<int16_t>(kStages.size())) return kStages[0];
  return kStages[static_cast<size_t>(stage - 1)];
}

void StartUp(Host& host, RunState& run) {
  ClearScreen(host.console);
  run.clock = CaptureRunClock(host.clock);
  run.raDirectory = ResolveRaDirectory(host.console, host.environment);
  run.paths = BuildRunPaths(run.raDirectory);
}

int EndRun(RunState& run) {
  CloseAll(run.files);
  return kExitSuccess;
}

int ReportLockHeld(Console& console, const BoardLock& lock) {
  ReportStop(console, kLockHeld, kProgram, lock.path(), kLockHeldReason);
  return kExitFailure;
}

// Every step from the control load on, in the order that fixes which file operation each
// failure can come from.
int GuardedRun(Host& host, RunState& run) {
  // The hour gate is decided under the lock, so of the runs that start together in a new
  // hour exactly one acts.
  run.errorStage = kOpenControl;
  if (!run.lock.Take(host.fs, run.paths.lock, kLockPatience)) return ReportLockHeld(host.console, run.lock);
  run.settings = LoadControl(run.files, run.paths.control, run.errorStage);
  if (IsSameHour(run.settings, run.clock)) {
    ShowNothingToDo(host.console, run.banner);
    return EndRun(run);
  }
  run.period = DecidePeriod(run.settings, run.clock);
  run.lineCount = CountLimitsLines(run.files, run.paths.limitsOld, run.errorStage);
  run.hourCounts = LoadHourCounts(run.files, run.paths, run.settings.deleteSwitch, run.errorStage);
  run.nextPeriodIndex = AdvancePeriodIndex(run.settings.period, run.period.periodIndex);
  if (run.period.newPeriod) {
    run.statusLine = RollOverLog(run.files, run.paths,
                                 RolledOverState(run.settings, run.clock, run.nextPeriodIndex), run.errorStage);
  }
  PrintStatusLine(host.console, run.statusLine);
  run.usage = ComputeAdjustment(run.hourCounts, run.settings, run.clock);
  run.limits = AdjustLimits(run.files, run.paths.limitsOld, run.lineCount, run.usage.change,
                            run.settings.kbyteSwitch, run.errorStage);
  run.report = BuildReportLines(run.settings.period, run.usage, host.clock);
  const ReportContent content{run.report, run.usage.rangeMaximum, run.limits.fromText,
                              run.limits.toText};
  ShowReport(host.console, run.banner, content);
  WriteLimits(run.files, run.paths.limitsCtl, run.limits, run.errorStage);
  SaveControl(run.files, run.paths.control, EndOfRunState(run.settings, run.clock, run.nextPeriodIndex),
              run.errorStage);
  WriteReportFile(run.files, run.paths.report, run.banner, content, run.errorStage);
  return EndRun(run);
}

int ReportInputEnded(Console& console) {
  ReportStop(console, kInputEnded, kProgram, "standard input", "ended before the RA directory was given");
  return kExitFailure;
}

int HandleRunFailure(Console& console, RunState& run, const Failure& failure) {
  ReportStageFailure(console, run.files, kProgram, StageOf(run.errorStage), run.raDirectory, failure);
  return kExitFailure;
}

}  // namespace

std::string_view RunFailureMessage(int16_t stage) { return StageOf(stage).message; }

std::string ResolveRaDirectory(Console& console, const Environment& environment) {
  std::string directory = environment.Lookup("RA").value_or("");
  if (directory.empty()) directory = AskText(console, kRaPrompt);
  if (directory.empty() || !platform::IsDirectorySeparator(directory.back())) {
    directory += platform::kDirectorySeparator;
  }
  return directory;
}

ControlSettings LoadControl(FileTable& files, const std::string& path, int16_t& stage) {
  stage = kOpenControl;
  TextReader& file = OpenRead(files, path);
  stage = kReadControl;
  const ControlSettings settings = ReadControlValues(file);
  CloseAll(files);
  return settings;
}

bool IsSameHour(const ControlSettings& settings, const RunClock& clock) {
  return settings.lastHour == clock.hour;
}

void ShowNothingToDo(Console& console, std::string_view banner) {
  WriteLine(console, {banner});
  WriteLine(console, {});
  WriteLine(console, {kNothingToDo});
  WriteLine(console, {});
}

int RunMaintenance(Host& host) {
  RunState run(host.fs);
  try {
    StartUp(host, run);
  } catch (const RunFailure&) {
    // No file is touched before the failure handler is in force; the one thing that can
    // fail here is the prompt, when console input has ended.
    return ReportInputEnded(host.console);
  }
  try {
    return GuardedRun(host, run);
  } catch (const RunFailure& failure) {
    return HandleRunFailure(host.console, run, failure);
  } catch (const std::bad_alloc&) {
    // Lines of LIMITS.OLD too many or too long for memory fail like any other operation.
    return HandleRunFailure(host.console, run, Failure("out of memory"));
  }
}

}  // namespace hg::maintenance
