#include "maintenance/period.h"

#include "common/activity_record.h"
#include "common/console.h"
#include "common/integer.h"
#include "common/failure.h"
#include "maintenance/control.h"

namespace hg::maintenance {

namespace {

constexpr int16_t kBiWeekly = 2;
constexpr int16_t kMonthly = 3;
constexpr int16_t kHighestPeriod = 255;

bool DeletesLog(int16_t delete_switch) { return delete_switch != 0; }

}  // namespace

PeriodDecision DecidePeriod(const ControlSettings& settings, const RunClock& clock) {
  if (settings.period < 0 || settings.period > kHighestPeriod) {
    Fail("period " + std::to_string(settings.period) + " is below 0 or above 255");
  }
  PeriodDecision decision;
  if (settings.period == kMonthly) {
    // Any difference counts, so December to January or a clock set back begins a period;
    // periodIndex stays 0.
    decision.newPeriod = clock.month != settings.lastMonth;
    return decision;
  }
  // Weeks start on days 1, 8, 16 and 24 (14 / 8 = 1), halves on days 1 and 16 (15 / 16 = 0).
  decision.periodIndex = Div16(clock.day, settings.period == kBiWeekly ? 16 : 8);
  // The stored index is the one the last acting run advanced to: the period due next.
  decision.newPeriod = decision.periodIndex == settings.periodIndex;
  return decision;
}

std::string_view RollOverStatus(int16_t delete_switch) {
  return DeletesLog(delete_switch) ? kDeleteStatus : kUpdateStatus;
}

RolledOver RollOverLog(FileWork& work, const BoardPaths& paths, const ControlSettings& rolled_over) {
  const std::string timelog_old = CopyActivityRecord(work, paths.timelogBbs, paths.timelogOld);
  // A log this run made is in its directory for good before the period it starts is stored.
  work.SyncChanges();
  SaveControl(work, paths.control, rolled_over);
  work.SyncChanges();
  // The deletion belongs to the copy, whose message it shows.
  if (DeletesLog(rolled_over.deleteSwitch)) work.Delete(paths.timelogBbs, kWriteTimelogOld);
  return {std::string(RollOverStatus(rolled_over.deleteSwitch)), {kWriteTimelogOld, timelog_old}};
}

void PrintStatusLine(Console& console, std::string_view status_line) {
  WriteLine(console, {status_line});
}

int16_t AdvancePeriodIndex(int16_t period, int16_t period_index) {
  if (period == kMonthly) return 0;
  const int16_t next = Add16(period_index, 1);
  const int16_t periods_in_month = period == kBiWeekly ? 2 : 4;
  // Weekly, 3 + 1 = 4 wraps to 0; bi-weekly, 1 + 1 = 2 does.
  return next == periods_in_month ? 0 : next;
}

}  // namespace hg::maintenance
