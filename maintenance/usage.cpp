#include "maintenance/usage.h"

#include <algorithm>

#include "common/failure.h"
#include "common/integer.h"

namespace hg::maintenance {

namespace {

constexpr int16_t kHighestAverage = 12;

// The count of an hour of the day; the hour 24 of a day's last half second has none.
uint16_t CallsAt(const HourCounts& counts, int16_t hour) {
  if (hour < 0 || hour >= static_cast<int16_t>(counts.size())) return 0;
  return counts[static_cast<size_t>(hour)];
}

// The counts of an activity log opened for update (a missing one is created empty) under
// `open`, then read and closed under `read`.
LogHours ReadCounts(FileWork& work, const std::string& path, const Stage& open, const Stage& read,
                    std::vector<std::string>& notes, StepShown& shown) {
  ByteFile log = work.Update(path, open, read);
  const LogHours hours = ReadLogHours(log);
  if (std::optional<std::string> note = ShortLogNote(hours, log.path())) {
    notes.push_back(std::move(*note));
  }
  log.Close();
  shown = {read, log.path()};
  return hours;
}

// Calls over days in 32-bit arithmetic, truncated toward zero, then held to 0 to 12: a
// negative divisor, which only a hand-edited control file gives, adds no more than the range
// maximum.
int16_t AverageOf(uint16_t calls, int16_t days) {
  const int32_t average = int32_t{calls} / int32_t{days};
  return static_cast<int16_t>(std::clamp<int32_t>(average, 0, kHighestAverage));
}

}  // namespace

int16_t DaysDivisor(const ControlSettings& settings, const RunClock& clock) {
  int16_t days = 0;
  if (settings.lastMonth != clock.month) {
    days = Sub16(Add16(days, DaysOfMonth(settings.lastMonth)), settings.periodIndex);
  }
  return Add16(days, clock.day);
}

bool CountsCurrentLog(int16_t delete_switch) { return delete_switch <= 0; }

int16_t DaysOfMonth(int16_t month) {
  if (month < 1 || month > static_cast<int16_t>(kDaysTable.size())) return 31;
  return kDaysTable[static_cast<size_t>(month - 1)];
}

LoadedCounts LoadHourCounts(FileWork& work, const BoardPaths& paths, int16_t delete_switch,
                            std::vector<std::string>& notes) {
  LoadedCounts loaded;
  loaded.counts = ReadCounts(work, paths.timelogOld, kOpenTimelogOld, kReadTimelogOld, notes, loaded.lastRead).counts;
  if (!CountsCurrentLog(delete_switch)) return loaded;
  const HourCounts current =
      ReadCounts(work, paths.timelogBbs, kOpenTimelogBbs, kReadTimelogBbs, notes, loaded.lastRead).counts;
  loaded.counts = GrowthWherePositive(loaded.counts, current);
  return loaded;
}

HourCounts GrowthWherePositive(const HourCounts& snapshot, const HourCounts& current) {
  HourCounts counts = snapshot;
  for (size_t hour = 0; hour < counts.size(); ++hour) {
    const int16_t growth = Wrap16(int32_t{current[hour]} - int32_t{snapshot[hour]});
    if (growth > 0) counts[hour] = static_cast<uint16_t>(growth);
  }
  return counts;
}

UsageMeasure ComputeAdjustment(const HourCounts& counts, const ControlSettings& settings,
                               const RunClock& clock) {
  UsageMeasure measure;
  measure.rangeMaximum = Sub16(60, Mul16(12, settings.range));
  measure.step = Sub16(10, Mul16(2, settings.range));
  measure.calls = CallsAt(counts, clock.hour);
  measure.daysDivisor = DaysDivisor(settings, clock);
  if (measure.daysDivisor == 0) Fail("no days to average over (divisor 0)");
  measure.average = AverageOf(measure.calls, measure.daysDivisor);
  measure.change = Sub16(measure.rangeMaximum, Mul16(measure.average, measure.step));
  return measure;
}

}  // namespace hg::maintenance
