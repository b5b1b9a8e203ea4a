/*
 * Moves the activity record between open files and memory and decodes its hourly counts. Both
 * readers start from a zeroed record, so a short file needs no case of its own; ReadLogHours also
 * keeps the number of bytes read, which ShortLogNote turns into a message. CopyActivityRecord
 * joins the same read and write over two files and enters a stage before each step.
 */
#include "common/activity_record.h"

namespace hg {

HourCounts HourCountsOf(const ActivityRecord& record) {
  HourCounts counts{};
  for (size_t hour = 0; hour < counts.size(); ++hour) {
    // Without the unsigned casts a byte of 80 or more could sign-extend and spoil the sum: E8 80
    // gives 0xE8 | 0x80 << 8 = 33000.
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
  work.Enter(kOpenTimelogBbs, timelog_bbs);
  ByteFile& from = work.files().OpenUpdate(timelog_bbs);
  work.Enter(kOpenTimelogOld, timelog_old);
  ByteFile& to = work.files().OpenUpdate(timelog_old, UpdateUse::kWrites);
  work.Enter(kReadTimelogBbs, from.path());
  const ActivityRecord record = ReadActivityRecord(from);
  work.Enter(kWriteTimelogOld, to.path());
  WriteActivityRecord(to, record);
  to.Sync();
  // Copied while the file is open; `to` is not used after CloseAll.
  std::string found = to.path();
  work.files().CloseAll();
  return found;
}

}  // namespace hg
