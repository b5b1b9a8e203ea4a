// Period tracking: which week or half of the month this run falls in, whether a new period
// begins with it, the roll-over of the activity log into TIMELOG.OLD at a new period, and the
// period index handed to the next run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/board_paths.h"
#include "common/console.h"
#include "common/control_file.h"
#include "common/file_work.h"
#include "maintenance/run_clock.h"

namespace hg::maintenance {

inline constexpr std::string_view kStandardStatus = "Standard Hourly Maintenence";
inline constexpr std::string_view kUpdateStatus = "New Period .. Update TIMELOG.BBS";
inline constexpr std::string_view kDeleteStatus = "New Period .. Copy and Delete TIMELOG.BBS";

struct PeriodDecision {
  int16_t periodIndex = 0;  // week of the month 0-3, half of the month 0-1, or 0 monthly
  bool newPeriod = true;

  bool operator==(const PeriodDecision&) const = default;
};

// Period 2 is bi-weekly, 3 monthly, every other value from 0 to 255 weekly. A period value
// below 0 or above 255 is refused with a failure.
PeriodDecision DecidePeriod(const ControlSettings& settings, const RunClock& clock);

// The status line of a new period: TIMELOG.BBS is deleted after the copy when
// `delete_switch` is not 0.
std::string_view RollOverStatus(int16_t delete_switch);

// Copies the record of TIMELOG.BBS over the start of TIMELOG.OLD and fsyncs it (and the
// directory, when this run made either log), stores `rolled_over` in the control file and
// fsyncs it and its directory, and only then, when the delete switch is not 0, deletes
// TIMELOG.BBS: whatever fails later, the ended period's
// counts are kept and the roll-over is never repeated over an emptied log. Returns the
// status line that says which was done. The copy runs under its own messages, the save under
// the control file's; the deletion under the copy's write message, about TIMELOG.OLD.
struct RolledOver {
  std::string statusLine;
  StepShown lastStep;  // the copy's write, about TIMELOG.OLD by its resolved name
};
RolledOver RollOverLog(FileWork& work, const BoardPaths& paths, const ControlSettings& rolled_over);

void PrintStatusLine(Console& console, std::string_view status_line);

// The index the next run compares with: the one after this run's, wrapping after the last
// period of the month.
int16_t AdvancePeriodIndex(int16_t period, int16_t period_index);

}  // namespace hg::maintenance
