// HOURGATE.CTL in the maintenance run: loading it, the hour gate it decides, and the two
// saves, the roll-over's and the end of the run's, which the next run's decisions read.
#pragma once

#include <cstdint>
#include <string>

#include "common/control_file.h"
#include "common/file_work.h"
#include "common/files.h"
#include "maintenance/run_clock.h"

namespace hg::maintenance {

// The messages of the control file's steps. The open message is also the run's first: the
// board's directory and lock file are entered under it.
inline constexpr Stage kOpenControl{"ERROR OPENING HOURGATE.CTL"};
inline constexpr Stage kReadControl{"ERROR READING HOURGATE.CTL"};
inline constexpr Stage kWriteControl{"ERROR WRITING HOURGATE.CTL"};

// The control file as loaded: its eight values and its resolved name.
struct LoadedControl {
  ControlSettings settings;
  std::string path;
};

// Opens the control file under its open message, reads the eight values and closes it
// under its read message.
LoadedControl LoadControl(FileWork& work, const std::string& path);

// The same reading under no message of its own, as a preview of the board does it.
ControlSettings ReadControl(FileTable& files, const std::string& path);

// Only the stored hour is compared, not the day, the month or the minutes.
bool IsSameHour(const ControlSettings& settings, const RunClock& clock);

// What the end of an acting run stores: the first four values as loaded, then this run's
// month, day and hour and the advanced period index.
ControlSettings EndOfRunState(const ControlSettings& loaded, const RunClock& clock, int16_t next_period_index);

// What a new period's roll-over stores before TIMELOG.BBS may be deleted: the end of the
// run's state with the last hour as loaded, so that a run failing after it is repeated by
// the next run without a second roll-over.
ControlSettings RolledOverState(const ControlSettings& loaded, const RunClock& clock,
                                int16_t next_period_index);

// Replaces the control file: opened under its open message, written, fsynced and renamed
// over it under its write message.
void SaveControl(FileWork& work, const std::string& path, const ControlSettings& saved);

}  // namespace hg::maintenance
