// The maintenance run: start-up, the hour gate, the steps of an acting run in their fixed
// order, and the one failure handler. One execution is one run, from a cleared screen to
// the end; it asks only for a missing RA directory. The command line is looked at before,
// by RunHourgate (command_line.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/activity_record.h"
#include "common/board_lock.h"
#include "common/console.h"
#include "common/control_file.h"
#include "common/environment.h"
#include "common/files.h"
#include "common/host.h"
#include "maintenance/limits.h"
#include "maintenance/period.h"
#include "maintenance/report.h"
#include "maintenance/run_clock.h"
#include "maintenance/run_paths.h"
#include "maintenance/usage.h"

namespace hg::maintenance {

inline constexpr std::string_view kBanner = "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers";
inline constexpr std::string_view kRaPrompt =
    "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA ";
inline constexpr std::string_view kInputEnded =
    "HOURGATE: input ended before the RA directory was given";
inline constexpr std::string_view kLockHeld = "HOURGATE: another run holds HOURGATE.LCK";
inline constexpr std::string_view kNothingToDo =
    "Nothing to do ... This is the same hour as the last change !";

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// Everything one run works with, made at start and dropped at the end.
struct RunState {
  explicit RunState(FileSystem& fs) : files(fs) {}

  BoardLock lock;  // before the files, so that it is released after they are closed
  std::string banner{kBanner};
  std::string statusLine{kStandardStatus};
  RunClock clock;
  std::string raDirectory;
  RunPaths paths;
  ControlSettings settings;
  int16_t errorStage = 0;  // 0 until the failure handler is in force
  PeriodDecision period;
  int16_t lineCount = 0;
  HourCounts hourCounts{};
  UsageMeasure usage;
  LimitsRewrite limits;
  ReportLines report;
  int16_t nextPeriodIndex = 0;
  FileTable files;
};

// The RA environment variable as it stands, else the answer to the prompt, ended with a
// directory separator. Fails when console input ends before an answer.
std::string ResolveRaDirectory(Console& console, const Environment& environment);

ControlSettings LoadControl(FileTable& files, const std::string& path, int16_t& stage);

// Only the stored hour is compared, not the day, the month or the minutes.
bool IsSameHour(const ControlSettings& settings, const RunClock& clock);

void ShowNothingToDo(Console& console, std::string_view banner);

// Runs HOURGATE; returns the exit status.
int RunMaintenance(Host& host);

}  // namespace hg::maintenance
