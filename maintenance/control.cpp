/*
 * Turns the control file into settings, compares their hour with the clock's, and writes settings
 * back for the next run. The two state functions build on a copy of the loaded settings and touch
 * no file; SaveControl puts a result on disk.
 */
#include "maintenance/control.h"

#include "common/read_limits.h"

namespace hg::maintenance {

LoadedControl LoadControl(FileWork& work, const std::string& path) {
  TextReader control = work.Read(path, kControlLimits, kOpenControl, kReadControl);
  // A value beyond 16 bits is refused as the control file is read.
  const ControlSettings settings =
      DecideUnder(kReadControl, control.path(), [&] { return ReadControlValues(control); });
  control.Close();
  return {settings, control.path()};
}

ControlSettings ReadControl(FileTable& files, const std::string& path) {
  TextReader control = files.Read(path, kControlLimits, {}, {});
  const ControlSettings settings = ReadControlValues(control);
  control.Close();
  return settings;
}

// With a stored hour of 14, a run at 14:50 matches, and so does one at 14:05 the next day.
bool IsSameHour(const ControlSettings& settings, const RunClock& clock) {
  return settings.lastHour == clock.hour;
}

ControlSettings EndOfRunState(const ControlSettings& loaded, const RunClock& clock, int16_t next_period_index) {
  ControlSettings saved = RolledOverState(loaded, clock, next_period_index);
  // Replaces the loaded hour the roll-over state keeps: loaded 13, run at 14:05, saved 14.
  saved.lastHour = clock.hour;
  return saved;
}

ControlSettings RolledOverState(const ControlSettings& loaded, const RunClock& clock,
                                int16_t next_period_index) {
  ControlSettings saved = loaded;
  saved.lastMonth = clock.month;
  saved.lastDay = clock.day;
  saved.periodIndex = next_period_index;
  return saved;
}

void SaveControl(FileWork& work, const std::string& path, const ControlSettings& saved) {
  TextWriter control = work.Replace(path, kOpenControl, kWriteControl);
  WriteControlValues(control, saved);
  // Reached only once the values are written; an exception before it skips the replacement.
  control.Commit();
}

}  // namespace hg::maintenance
