// What HOURGATE would do in each hour of one day, worked out by the maintenance run's own
// measure and rewrite. Every hour is taken as if the next run came in it, with the files as
// they are now; but on a day that begins a new period, a run is taken to come in each hour
// from the first one given, and the hours after the run that rolls the period over follow
// from the files it leaves, with no new calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/control_file.h"
#include "maintenance/limits.h"
#include "maintenance/period.h"
#include "maintenance/run_clock.h"
#include "maintenance/usage.h"
#include "preview/board_files.h"

namespace hg::preview {

inline constexpr int16_t kHoursOfDay = 24;

struct HourForecast {
  int16_t hour = 0;
  maintenance::UsageMeasure usage;
  bool sameHour = false;  // the hour of the last change: a run in it does nothing
};

struct DayForecast {
  int16_t month = 1;
  int16_t day = 1;
  maintenance::PeriodDecision period;     // of the day's first acting run
  std::optional<int16_t> newPeriodHour;  // the hour of the run that begins the new period
  ControlSettings rolledOver;            // what that run stores, for the hours after it
  std::array<HourForecast, kHoursOfDay> hours;
};

// The day with a run in each hour from `first` (none: no run comes on it). Fails where
// every acting run of the day would: a refused period value, which names no file, or a
// days divisor of 0, which names the control file. A day that begins a new period needs
// the counts of TIMELOG.BBS read (ReadCurrentLog).
DayForecast ForecastDay(const BoardFiles& board, int16_t month, int16_t day, std::optional<int16_t> first);

// Whether the day's first acting run begins a new period; fails on a refused period value.
bool BeginsNewPeriod(const BoardFiles& board, int16_t month, int16_t day);

// The rewrite of LIMITS.OLD that a run with this change makes.
maintenance::LimitsRewrite ForecastLimits(const BoardFiles& board, int16_t change);

// The time that a run in each hour writes for every line of LIMITS.OLD, in file order, none
// for a line that is no level; none at all in the hour of the last change, in which a run
// writes nothing.
using LevelTimes = std::array<std::vector<std::optional<int16_t>>, kHoursOfDay>;

LevelTimes ForecastLevelTimes(const BoardFiles& board, const DayForecast& day);

// The hour of the next run that acts, when that run comes on the day given: this hour,
// else, when HOURGATE has already acted in this hour, the next one.
std::optional<int16_t> NextActingHour(const ControlSettings& settings,
                                      const maintenance::RunClock& now, int16_t month, int16_t day);

}  // namespace hg::preview
