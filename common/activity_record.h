// The 71-byte record at the start of TIMELOG.BBS (written by RA) and TIMELOG.OLD: a 9-byte
// date field, 24 unsigned 16-bit call counts low byte first, 14 further bytes. Only these 71
// bytes are ever read or written; bytes a short file does not hold read as 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_work.h"
#include "common/files.h"

namespace hg {

constexpr size_t kActivityRecordSize = 71;
constexpr size_t kHourCountsOffset = 9;

using ActivityRecord = std::array<char, kActivityRecordSize>;
// RA counts the calls of each hour in an unsigned word, 0 to 65 535.
using HourCounts = std::array<uint16_t, 24>;

// The counts of a record as RA writes them (FF FF is 65 535).
HourCounts HourCountsOf(const ActivityRecord& record);

// The record at the start of an open file.
ActivityRecord ReadActivityRecord(ByteFile& file);

// The counts of an open activity log, and how many bytes of its record the file holds.
struct LogHours {
  HourCounts counts{};
  size_t held = 0;
};

LogHours ReadLogHours(ByteFile& file);

// A log that holds only part of its record reads as zeros from its end on: what the sysop
// is told of it, "<path>: 30 of 71 bytes; the rest read as 0". Nothing for a whole log, nor
// for an empty one, which a run creates where RA has none.
std::optional<std::string> ShortLogNote(const LogHours& hours, std::string_view path);

// Writes the record over the first 71 bytes of an open file; a longer file keeps its later
// bytes, a shorter one grows to 71 bytes.
void WriteActivityRecord(ByteFile& file, const ActivityRecord& record);

// The messages of the record's copy from TIMELOG.BBS to TIMELOG.OLD, the same in both
// programs.
inline constexpr Stage kOpenTimelogBbs{"ERROR OPENING TIMELOG.BBS"};
inline constexpr Stage kOpenTimelogOld{"ERROR OPENING TIMELOG.OLD"};
inline constexpr Stage kReadTimelogBbs{"ERROR READING TIMELOG.BBS"};
// Also the message while the record is fsynced and both files close.
inline constexpr Stage kWriteTimelogOld{"ERROR WRITING TIMELOG.OLD"};

// Copies the record of TIMELOG.BBS over the start of TIMELOG.OLD (each opened for update, a
// missing one created empty) and fsyncs it, before any step that relies on it. Returns
// TIMELOG.OLD's resolved name.
std::string CopyActivityRecord(FileWork& work, const std::string& timelog_bbs, const std::string& timelog_old);

}  // namespace hg
