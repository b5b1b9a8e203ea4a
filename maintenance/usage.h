// The usage measure: how many calls the board has had at this hour of the day, averaged over
// the days of the period so far, and the change of minutes that average asks for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/activity_record.h"
#include "common/board_paths.h"
#include "common/control_file.h"
#include "common/file_work.h"
#include "maintenance/run_clock.h"

namespace hg::maintenance {

// Lengths of months 1 to 12; February always counts 28 days.
using DaysTable = std::array<int16_t, 12>;
inline constexpr DaysTable kDaysTable = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The days of a month from the table. A month outside 1 to 12, which only a hand-edited
// control file holds, counts as the longest month.
int16_t DaysOfMonth(int16_t month);

struct UsageMeasure {
  int16_t rangeMaximum = 0;  // the most minutes a run adds or takes away
  int16_t step = 0;          // minutes per call of average
  uint16_t calls = 0;        // count of this run's hour, as RA's unsigned word holds it
  int16_t daysDivisor = 0;
  int16_t average = 0;  // calls per hour, 0 to 12
  int16_t change = 0;   // minutes added to every time limit; negative takes them away

  bool operator==(const UsageMeasure&) const = default;
};

// The days the period has run: the day of the month, plus what was left of the last acting
// run's month, less the stored period index, when the month has changed since.
int16_t DaysDivisor(const ControlSettings& settings, const RunClock& clock);

// Whether TIMELOG.BBS takes part in the counts: not when it is deleted at every new period,
// which a delete switch above 0 asks for.
bool CountsCurrentLog(int16_t delete_switch);

// TIMELOG.OLD read for its counts. Its open, and TIMELOG.BBS's open and read, run under the
// record copy's messages (common/activity_record.h).
inline constexpr Stage kReadTimelogOld{"ERROR READING TIMELOG.OLD"};

// The counts of TIMELOG.OLD, each replaced by its growth in TIMELOG.BBS where that growth
// is positive. TIMELOG.BBS is not opened when `delete_switch` is above 0. Each log is opened
// under its open message, then read and closed under its read message. A log that holds only
// part of its record adds a line to `notes`.
struct LoadedCounts {
  HourCounts counts;
  StepShown lastRead;  // the read of the last log, by its message and its resolved name
};
LoadedCounts LoadHourCounts(FileWork& work, const BoardPaths& paths, int16_t delete_switch,
                            std::vector<std::string>& notes);

// Each count of `snapshot` replaced by the growth of `current` over it where that is above 0.
// The growth is the difference of RA's words wrapped to a signed 16-bit value, so that a
// count that passed 65 535 and began again at 0 still counts its calls since the snapshot.
HourCounts GrowthWherePositive(const HourCounts& snapshot, const HourCounts& current);

// The average is the calls over the days, truncated, 0 to 12 whatever the divisor's sign,
// so the change always lies within the range maximum either way. Fails when the days
// divisor comes out 0, as only a hand-edited control file makes it.
UsageMeasure ComputeAdjustment(const HourCounts& counts, const ControlSettings& settings,
                               const RunClock& clock);

}  // namespace hg::maintenance
