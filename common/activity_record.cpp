#include "common/activity_record.h"

namespace hg {

namespace {

ActivityRecord ReadRecord(ByteFile& file) {
  ActivityRecord record{};
  ReadBytes(file, 0, record.data(), record.size());
  return record;
}

}  // namespace

HourCounts HourCountsOf(const ActivityRecord& record) {
  HourCounts counts{};
  for (size_t hour = 0; hour < counts.size(); ++hour) {
    const auto low = static_cast<unsigned char>(record[kHourCountsOffset + 2 * hour]);
    const auto high = static_cast<unsigned char>(record[kHourCountsOffset + 2 * hour + 1]);
    counts[hour] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
  return counts;
}

HourCounts ReadActivityHours(FileTable& files, const std::string& path, int16_t& stage,
                             int16_t open_stage, int16_t read_stage) {
  stage = open_stage;
  ByteFile& file = OpenUpdate(files, path);
  stage = read_stage;
  const ActivityRecord record = ReadRecord(file);
  CloseAll(files);
  return HourCountsOf(record);
}

void CopyActivityRecord(FileTable& files, const std::string& source, const std::string& destination,
                        int16_t& stage, const CopyStages& stages) {
  stage = stages.open_source;
  ByteFile& from = OpenUpdate(files, source);
  stage = stages.open_destination;
  ByteFile& to = OpenUpdate(files, destination);
  stage = stages.read;
  const ActivityRecord record = ReadRecord(from);
  stage = stages.write;
  WriteBytes(to, 0, record.data(), record.size());
  // What follows the copy (a deleted TIMELOG.BBS, a new period stored) relies on it.
  SyncBytes(to);
  CloseAll(files);
}

}  // namespace hg
