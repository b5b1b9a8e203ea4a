// The 71-byte record at the start of TIMELOG.BBS (written by RA) and TIMELOG.OLD: a 9-byte
// date field, 24 signed 16-bit call counts low byte first, 14 further bytes. Only these 71
// bytes are ever read or written; bytes a short file does not hold read as 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/file_work.h"
#include "common/files.h"

namespace hg {

constexpr size_t kActivityRecordSize = 71;
constexpr size_t kHourCountsOffset = 9;

using ActivityRecord = std::array<char, kActivityRecordSize>;
using HourCounts = std::array<int16_t, 24>;

// The counts of a record, each taken as stored (FF FF is -1).
HourCounts HourCountsOf(const ActivityRecord& record);

// The record at the start of an open file.
ActivityRecord ReadActivityRecord(ByteFile& file);

// Writes the record over the first 71 bytes of an open file; a longer file keeps its later
// bytes, a shorter one grows to 71 bytes.
void WriteActivityRecord(ByteFile& file, const ActivityRecord& record);

// The stages of the record's copy from TIMELOG.BBS to TIMELOG.OLD, the same in both
// programs.
inline constexpr Stage kOpenTimelogBbs{"ERROR OPENING TIMELOG.BBS"};
inline constexpr Stage kOpenTimelogOld{"ERROR OPENING TIMELOG.OLD"};
inline constexpr Stage kReadTimelogBbs{"ERROR READING TIMELOG.BBS"};
// Also in force while the record is forced to the disk and both files close.
inline constexpr Stage kWriteTimelogOld{"ERROR WRITING TIMELOG.OLD"};

// Copies the record of TIMELOG.BBS over the start of TIMELOG.OLD (each opened for update, a
// missing one created empty) and forces it to the disk, before any step that relies on it.
// Returns TIMELOG.OLD's path as found.
std::string CopyActivityRecord(FileWork& work, const std::string& timelog_bbs, const std::string& timelog_old);

}  // namespace hg
