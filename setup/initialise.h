// The file work of setup: the activity record of TIMELOG.BBS copied into TIMELOG.OLD,
// LIMITS.CTL copied line by line into LIMITS.OLD, and the first control file. Every file
// operation runs under a stage that names it; the failure handler reports the stage by its
// message. LIMITS.OLD and the control file are replaced whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/control_file.h"
#include "common/failure.h"
#include "common/files.h"
#include "setup/setup_stages.h"

namespace hg::setup {

// Setup spells the files it creates in lower case, the lock file too.
inline constexpr std::string_view kSetupLockName = "hourgate.lck";
inline constexpr std::string_view kSetupLockHeld = "HGSETUP: another run holds HOURGATE.LCK";

inline constexpr std::string_view kSetupProgram = "hgsetup";

// The files of setup in the RA directory, named in lower case; an existing file is found
// whatever the case of its name.
struct SetupPaths {
  std::string limitsOld;
  std::string limitsCtl;
  std::string timelogOld;
  std::string timelogBbs;
  std::string control;
};

SetupPaths BuildSetupPaths(const std::string& raDirectory);

// Copies the record, then the limits, then writes the control file with the settings,
// lastHour 0 and periodIndex 0. Fails at the first failing operation, with the work's stage
// naming it; what was done before stays done.
void InitialiseFiles(SetupWork& work, const std::string& raDirectory, const ControlSettings& settings);

// Drops every open file (a file being written leaves its target as it was), shows the
// stage's message on a line of its own and the reason on standard error, and gives the exit
// status of a failed setup.
int HandleSetupFailure(Console& console, SetupWork& work, const std::string& raDirectory, const Failure& failure);

void ShowSetupComplete(Console& console);

}  // namespace hg::setup
