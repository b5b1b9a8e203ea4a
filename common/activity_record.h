// The 71-byte record at the start of TIMELOG.BBS (written by RA) and TIMELOG.OLD: a 9-byte
// date field, 24 signed 16-bit call counts low byte first, 14 further bytes. Only these 71
// bytes are ever read or written; bytes a short file does not hold read as 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/files.h"

namespace hg {

constexpr size_t kActivityRecordSize = 71;
constexpr size_t kHourCountsOffset = 9;

using ActivityRecord = std::array<char, kActivityRecordSize>;
using HourCounts = std::array<int16_t, 24>;

// The counts of a record, each taken as stored (FF FF is -1).
HourCounts HourCountsOf(const ActivityRecord& record);

// Reads the hour counts of a file opened with OpenUpdate (a missing file is created empty),
// setting `stage` to `open_stage` before the open and `read_stage` before the read and close.
HourCounts ReadActivityHours(FileTable& files, const std::string& path, int16_t& stage,
                             int16_t open_stage, int16_t read_stage);

struct CopyStages {
  int16_t open_source;
  int16_t open_destination;
  int16_t read;
  int16_t write;  // also in force while both files are closed
};

// Copies the record of `source` over the first 71 bytes of `destination` and forces it to
// the disk; a longer destination keeps its later bytes, a shorter one grows to 71 bytes.
void CopyActivityRecord(FileTable& files, const std::string& source, const std::string& destination,
                        int16_t& stage, const CopyStages& stages);

}  // namespace hg
