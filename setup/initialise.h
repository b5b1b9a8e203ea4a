// The file work of setup: the activity record of TIMELOG.BBS copied into TIMELOG.OLD,
// LIMITS.CTL copied line by line into LIMITS.OLD, and the first control file. Every file
// step opens its file under the messages of its open and its use; a failure shows its own.
// LIMITS.OLD and the control file are replaced whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/control_file.h"
#include "common/file_work.h"

namespace hg::setup {

// The messages of setup's file work. The copy of the activity record runs under the copy's
// own messages (common/activity_record.h).
inline constexpr Stage kOpenLimitsOld{"ERROR OPENING LIMITS.OLD"};
inline constexpr Stage kOpenLimitsCtl{"ERROR OPENING LIMITS.CTL"};
inline constexpr Stage kReadLimitsCtl{"ERROR READING LIMITS.CTL"};
inline constexpr Stage kWriteLimitsOld{"ERROR WRITING LIMITS.OLD"};
inline constexpr Stage kOpenControl{"ERROR OPENING HOURGATE.CTL"};
// The control file's write has always been reported with its name misspelt.
inline constexpr Stage kWriteControl{"ERROR WRITING HOURGATES.CTL"};

// LIMITS.CTL as read whole: its resolved name and its lines.
struct LimitsCtl {
  std::string path;
  std::vector<std::string> lines;
};

// LIMITS.CTL at `path`, opened under its open message for a read under its read message.
TextReader OpenLimitsCtl(FileWork& work, const std::string& path);

// Reads LIMITS.CTL whole with the checks HOURGATE makes of LIMITS.OLD: a file with no level,
// with a time beyond 16 bits or with more lines than a 16-bit count holds fails the read;
// each line HOURGATE will leave as written adds a line to `notes`.
LimitsCtl ReadLimitsCtl(TextReader& file, std::vector<std::string>& notes);

// Copies the record, then the limits, then writes the control file with the settings,
// lastHour 0 and periodIndex 0, each step fsynced before the next relies on it.
// The limits copy takes back each line of LIMITS.CTL that HOURGATE's last rewrite of
// limits.old holds as the line of limits.old it was made from, and copies the others; a
// copy that comes out as limits.old keeps limits.old. Either gives `notes` a line; the
// notes of LIMITS.CTL's lines come from the read that checks it first (ReadLimitsCtl). The
// files are spelt in lower case where setup creates them; an existing file is found
// whatever the case of its name. Fails at the first failing operation, under the message of
// its step; what was done before stays done.
void InitialiseFiles(FileWork& work, const std::string& raDirectory, const ControlSettings& settings,
                     std::vector<std::string>& notes);

void ShowSetupComplete(Console& console);

}  // namespace hg::setup
