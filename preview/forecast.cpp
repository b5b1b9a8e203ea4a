/*
 * Works out what a run would do in each hour of a day by feeding the maintenance functions a clock
 * for that hour. ForecastDay first measures all hours against the files as they are, then, if a
 * run begins a new period, FollowRollOver replaces the hours after it. ForecastLevelTimes takes
 * the finished day and turns each hour's change into times per line.
 */
#include "preview/forecast.h"

#include <map>
#include <string>

#include "common/failure.h"
#include "common/integer.h"
#include "maintenance/control.h"
#include "preview/text.h"

namespace hg::preview {

using maintenance::RunClock;

namespace {

// The counts that a run after the roll-over finds, with no new calls since: TIMELOG.OLD the
// record TIMELOG.BBS had, and TIMELOG.BBS as it was, or gone when the delete switch is on.
HourCounts CountsAfterRollOver(const BoardFiles& board) {
  const HourCounts snapshot = board.currentLog.value_or(HourCounts{});
  if (!maintenance::CountsCurrentLog(board.settings.deleteSwitch)) return snapshot;
  const HourCounts current = board.settings.deleteSwitch != 0 ? HourCounts{} : snapshot;
  // With the log kept, both sides are equal: 20 less 20 is not above 0, so the hour counts the 20
  // of the new TIMELOG.OLD.
  return maintenance::GrowthWherePositive(snapshot, current);
}

// The first hour from `first` in which a run acts.
std::optional<int16_t> FirstActingHour(const ControlSettings& settings, int16_t month, int16_t day,
                                       std::optional<int16_t> first) {
  // Without a first hour the loop starts at 24 and does not run, so the answer is none.
  for (int16_t hour = first.value_or(kHoursOfDay); hour < kHoursOfDay; ++hour) {
    if (!maintenance::IsSameHour(settings, RunClock{month, day, hour})) return hour;
  }
  return std::nullopt;
}

// The hours after the run that begins the new period, as the files it leaves show them.
void FollowRollOver(const BoardFiles& board, DayForecast& forecast) {
  const int16_t roll_hour = *forecast.newPeriodHour;
  const int16_t next_index = maintenance::AdvancePeriodIndex(board.settings.period, forecast.period.periodIndex);
  forecast.rolledOver =
      maintenance::EndOfRunState(board.settings, RunClock{forecast.month, forecast.day, roll_hour}, next_index);
  const HourCounts counts = CountsAfterRollOver(board);
  // The roll-over hour itself keeps its measure from the old settings, since its run still finds
  // them. A roll-over in hour 23 leaves no hour to replace.
  for (int16_t hour = Add16(roll_hour, 1); hour < kHoursOfDay; ++hour) {
    const RunClock clock{forecast.month, forecast.day, hour};
    HourForecast& later = forecast.hours[static_cast<size_t>(hour)];
    later.usage = maintenance::ComputeAdjustment(counts, forecast.rolledOver, clock);
    // The flag set from the old settings is overwritten: after the roll-over, the hour of the last
    // change is the one in the state just stored.
    later.sameHour = maintenance::IsSameHour(forecast.rolledOver, clock);
  }
}

}  // namespace

bool BeginsNewPeriod(const BoardFiles& board, int16_t month, int16_t day) {
  return maintenance::DecidePeriod(board.settings, RunClock{month, day, 0}).newPeriod;
}

DayForecast ForecastDay(const BoardFiles& board, int16_t month, int16_t day, std::optional<int16_t> first) {
  DayForecast forecast;
  forecast.month = month;
  forecast.day = day;
  forecast.period = maintenance::DecidePeriod(board.settings, RunClock{month, day, 0});
  // Checked before the hours are measured, because the average divides by this number. In a month
  // other than the last one it is the day plus the last month's days less the period index: day 5
  // with 31 days and index 28 gives 8, while day 1 with 30 days and index 31 gives 0.
  if (maintenance::DaysDivisor(board.settings, RunClock{month, day, 0}) == 0) {
    FailOn(board.paths.control,
           Cat({"last month ", Decimal(board.settings.lastMonth), " and period index ",
                Decimal(board.settings.periodIndex), " leave 0 days to count on month ",
                Decimal(month), ", day ", Decimal(day), ", so every acting run of that day fails"}));
  }
  for (int16_t hour = 0; hour < kHoursOfDay; ++hour) {
    const RunClock clock{month, day, hour};
    HourForecast& forecast_hour = forecast.hours[static_cast<size_t>(hour)];
    forecast_hour.hour = hour;
    forecast_hour.usage = maintenance::ComputeAdjustment(board.counts, board.settings, clock);
    forecast_hour.sameHour = maintenance::IsSameHour(board.settings, clock);
  }
  if (forecast.period.newPeriod) {
    // With no acting hour left, newPeriodHour stays empty while period.newPeriod is true; the
    // listing has its own wording for that pair.
    forecast.newPeriodHour = FirstActingHour(board.settings, month, day, first);
    if (forecast.newPeriodHour) FollowRollOver(board, forecast);
  }
  return forecast;
}

maintenance::LimitsRewrite ForecastLimits(const BoardFiles& board, int16_t change) {
  return maintenance::RewriteLimitsLines(board.limitsLines, change, board.settings.kbyteSwitch);
}

LevelTimes ForecastLevelTimes(const BoardFiles& board, const DayForecast& day) {
  std::map<int16_t, std::vector<std::optional<int16_t>>> by_change;  // hours of one change share a rewrite
  LevelTimes times;
  for (const HourForecast& hour : day.hours) {
    if (hour.sameHour) continue;
    auto [found, fresh] = by_change.try_emplace(hour.usage.change);
    if (fresh) {
      for (const LineTimes& line : ForecastLimits(board, hour.usage.change).times) {
        // Lines that are no level get an empty entry instead of being skipped, so an index into
        // limitsLines also fits this list.
        found->second.push_back(line.kind == LineKind::kLevel ? std::optional<int16_t>(line.newTime) : std::nullopt);
      }
    }
    times[static_cast<size_t>(hour.hour)] = found->second;
  }
  return times;
}

std::optional<int16_t> NextActingHour(const ControlSettings& settings, const RunClock& now,
                                      int16_t month, int16_t day) {
  if (now.month != month || now.day != day) return std::nullopt;
  // In hour 23, when that hour has already been acted in, this gives 24, which the range check
  // below turns into none.
  const int16_t hour = maintenance::IsSameHour(settings, now) ? Add16(now.hour, 1) : now.hour;
  if (hour < 0 || hour >= kHoursOfDay) return std::nullopt;
  return hour;
}

}  // namespace hg::preview
