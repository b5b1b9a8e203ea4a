// The stages of setup: each names a file operation under way by the one message the sysop
// sees when it fails. The copy of the activity record runs under the copy's own stages
// (common/activity_record.h).
#pragma once

#include "common/activity_record.h"
#include "common/file_work.h"

namespace hg::setup {

inline constexpr Stage kOpenLimitsOld{"ERROR OPENING LIMITS.OLD"};
inline constexpr Stage kOpenLimitsCtl{"ERROR OPENING LIMITS.CTL"};
inline constexpr Stage kReadLimitsCtl{"ERROR READING LIMITS.CTL"};
inline constexpr Stage kWriteLimitsOld{"ERROR WRITING LIMITS.OLD"};
inline constexpr Stage kOpenControl{"ERROR OPENING HOURGATE.CTL"};
// The control file's write has always been reported with its name misspelt.
inline constexpr Stage kWriteControl{"ERROR WRITING HOURGATES.CTL"};

}  // namespace hg::setup
