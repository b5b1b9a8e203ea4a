/*
 * Reads, decodes and writes the record at offset 0 of a log. Both readers start from a zeroed
 * array, so a short read leaves the missing tail at 0. The copy moves the record as raw bytes and
 * never goes through the decoded counts, so the date field and tail survive unchanged.
 */
#include "common/activity_record.h"

namespace hg {

HourCounts HourCountsOf(const ActivityRecord& record) {
  HourCounts counts{};
  for (size_t hour = 0; hour < counts.size(); ++hour) {
    // The casts keep a byte above 7F from being sign-extended where char is signed, which would
    // spoil the OR. E8 80 gives 232 + 128 * 256 = 33000.
    const auto low = static_cast<unsigned char>(record[kHourCountsOffset + 2 * hour]);
    const auto high = static_cast<unsigned char>(record[kHourCountsOffset + 2 * hour + 1]);
    counts[hour] = static_cast<uint16_t>(low | (high << 8));
  }
  return counts;
}

ActivityRecord ReadActivityRecord(ByteFile& file) {
  ActivityRecord record{};
  file.Read(0, record.data(), record.size());
  return record;
}

LogHours ReadLogHours(ByteFile& file) {
  ActivityRecord record{};
  // A log of 30 bytes ends after hour 10's low byte at offset 29: a count of 1001 (E9 03) then
  // reads as 233, which `held` lets ShortLogNote report.
  const size_t held = file.Read(0, record.data(), record.size());
  return LogHours{HourCountsOf(record), held};
}

std::optional<std::string> ShortLogNote(const LogHours& hours, std::string_view path) {
  if (hours.held == 0 || hours.held >= kActivityRecordSize) return std::nullopt;
  std::string note(path);
  note.append(": ").append(std::to_string(hours.held)).append(" of ");
  note.append(std::to_string(kActivityRecordSize)).append(" bytes; the rest read as 0");
  return note;
}

void WriteActivityRecord(ByteFile& file, const ActivityRecord& record) {
  file.Write(0, record.data(), record.size());
}

std::string CopyActivityRecord(FileWork& work, const std::string& timelog_bbs, const std::string& timelog_old) {
  ByteFile from = work.Update(timelog_bbs, kOpenTimelogBbs, kReadTimelogBbs);
  ByteFile to = work.Update(timelog_old, kOpenTimelogOld, kWriteTimelogOld, UpdateUse::kWrites);
  const ActivityRecord record = ReadActivityRecord(from);
  WriteActivityRecord(to, record);
  to.Sync();
  // The copy's last step is its write: TIMELOG.BBS closes under its message.
  from.Close(kWriteTimelogOld);
  to.Close();
  return to.path();
}

}  // namespace hg
