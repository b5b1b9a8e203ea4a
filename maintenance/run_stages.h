// The stages of the maintenance run: each names a file operation under way by the one
// message the sysop sees when it fails. The opens and reads of the activity logs and the
// roll-over's copy run under the record copy's own stages (common/activity_record.h).
#pragma once

#include "common/activity_record.h"
#include "common/file_work.h"

namespace hg::maintenance {

inline constexpr Stage kOpenControl{"ERROR OPENING HOURGATE.CTL"};
inline constexpr Stage kReadControl{"ERROR READING HOURGATE.CTL"};
inline constexpr Stage kOpenLimitsOld{"ERROR OPENING LIMITS.OLD"};
inline constexpr Stage kReadLimitsOld{"ERROR READING LIMITS.OLD"};
inline constexpr Stage kReadTimelogOld{"ERROR READING TIMELOG.OLD"};
inline constexpr Stage kOpenLimitsCtl{"ERROR OPENING LIMITS.CTL"};
inline constexpr Stage kWriteLimitsCtl{"ERROR WRITING LIMITS.CTL"};
inline constexpr Stage kWriteControl{"ERROR WRITING HOURGATE.CTL"};
inline constexpr Stage kOpenReport{"ERROR OPENING HOURGATE.TXT"};
inline constexpr Stage kWriteReport{"ERROR WRITING HOURGATE.TXT"};

}  // namespace hg::maintenance
