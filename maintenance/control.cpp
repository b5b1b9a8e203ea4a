#include "maintenance/control.h"

#include "common/read_limits.h"

namespace hg::maintenance {

ControlSettings LoadControl(FileWork& work, const std::string& path) {
  const ControlSettings settings = ReadControlValues(work.OpenRead(path, kControlLimits, kOpenControl, kReadControl));
  work.files().CloseAll();
  return settings;
}

ControlSettings ReadControl(FileTable& files, const std::string& path) {
  const ControlSettings settings = ReadControlValues(files.OpenRead(path, kControlLimits));
  files.CloseAll();
  return settings;
}

bool IsSameHour(const ControlSettings& settings, const RunClock& clock) {
  return settings.lastHour == clock.hour;
}

ControlSettings EndOfRunState(const ControlSettings& loaded, const RunClock& clock, int16_t next_period_index) {
  ControlSettings saved = RolledOverState(loaded, clock, next_period_index);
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
  WriteControlValues(work.OpenWrite(path, kOpenControl, kWriteControl), saved);
  work.files().CloseAll();
}

}  // namespace hg::maintenance
