#include "preview/forecast.h"

#include <map>
#include <string>

#include "common/failure.h"
#include "common/integer.h"
#include "maintenance/control.h"
#include "preview/text.h"

namespace hg::preview {

using maintenance::RunClock;

DayForecast ForecastDay(const BoardFiles& board, int16_t month, int16_t day) {
  DayForecast forecast;
  forecast.month = month;
  forecast.day = day;
  forecast.period = maintenance::DecidePeriod(board.settings, RunClock{month, day, 0});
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
  const int16_t hour = maintenance::IsSameHour(settings, now) ? Add16(now.hour, 1) : now.hour;
  if (hour < 0 || hour >= kHoursOfDay) return std::nullopt;
  return hour;
}

}  // namespace hg::preview
