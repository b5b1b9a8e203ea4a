#include "common/activity_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

// A record whose hour h holds the count h * 100 + 1, with a date field and a tail to copy.
std::string SampleRecord() {
  std::string record = "12-22-26\x01";
  for (int hour = 0; hour < 24; ++hour) {
    const int count = hour * 100 + 1;
    record += static_cast<char>(count & 0xFF);
    record += static_cast<char>(count >> 8);
  }
  record += "fourteen bytes";
  return record;
}

class ActivityRecordTest : public ::testing::Test {
 protected:
  HourCounts Hours(const std::string& name) {
    FileWork work(*fs_);
    ByteFile file = test::UpdateFile(work.files(), dir_ / name);
    const HourCounts counts = HourCountsOf(ReadActivityRecord(file));
    file.Close();
    return counts;
  }
  // The copy, which gives the resolved name of TIMELOG.OLD.
  std::string Copy() {
    FileWork work(*fs_);
    const std::string found = CopyActivityRecord(work, dir_ / "TIMELOG.BBS", dir_ / "TIMELOG.OLD");
    EXPECT_EQ(found, ResolveFileName(*fs_, dir_ / "TIMELOG.OLD"));
    return found;
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

TEST_F(ActivityRecordTest, RecordLayout) {
  ASSERT_EQ(SampleRecord().size(), kActivityRecordSize);
  dir_.Write("TIMELOG.OLD", SampleRecord() + "tail");
  const HourCounts counts = Hours("TIMELOG.OLD");
  for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(counts[hour], hour * 100 + 1);
}

// RA's counts are unsigned words: a busy board passes 32 767 calls at an hour.
TEST_F(ActivityRecordTest, UnsignedWordCounts) {
  std::string record(kActivityRecordSize, '\0');
  record[9] = '\xFF';
  record[10] = '\xFF';
  record[11] = '\x00';
  record[12] = '\x80';
  record[13] = '\xE8';
  record[14] = '\x80';
  dir_.Write("TIMELOG.OLD", record);
  const HourCounts counts = Hours("TIMELOG.OLD");
  EXPECT_EQ(counts[0], 65535);
  EXPECT_EQ(counts[1], 32768);
  EXPECT_EQ(counts[2], 33000);
}

// A short log is noted with the bytes it holds; a whole one is not, nor an empty one, which
// is what a run creates.
TEST_F(ActivityRecordTest, ShortLogNote) {
  struct Case {
    size_t size;
    const char* note;  // after the path; none when null
  };
  const Case cases[] = {
      {0, nullptr},
      {1, ": 1 of 71 bytes; the rest read as 0"},
      {30, ": 30 of 71 bytes; the rest read as 0"},
      {70, ": 70 of 71 bytes; the rest read as 0"},
      {71, nullptr},
      {200, nullptr},
  };
  const std::string record = SampleRecord() + std::string(200, 't');
  for (const Case& c : cases) {
    dir_.Write("timelog.bbs", record.substr(0, c.size));
    FileWork work(*fs_);
    ByteFile file = test::UpdateFile(work.files(), dir_ / "TIMELOG.BBS");
    const LogHours hours = ReadLogHours(file);
    const std::string path = file.path();
    file.Close();
    EXPECT_EQ(hours.held, std::min(c.size, kActivityRecordSize)) << c.size;
    const std::optional<std::string> note = ShortLogNote(hours, path);
    if (c.note == nullptr) {
      EXPECT_EQ(note, std::nullopt) << c.size;
    } else {
      EXPECT_EQ(note, ResolveFileName(*fs_, dir_ / "TIMELOG.BBS") + c.note) << c.size;  // the resolved name
    }
  }
}

// A missing file is created, and a short file reads as zeros.
TEST_F(ActivityRecordTest, MissingOrShortFile) {
  EXPECT_EQ(Hours("TIMELOG.BBS"), HourCounts{});
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
  dir_.Write("TIMELOG.OLD", SampleRecord().substr(0, 30));
  const HourCounts counts = Hours("TIMELOG.OLD");
  for (int hour = 0; hour < 10; ++hour) EXPECT_EQ(counts[hour], hour * 100 + 1);
  EXPECT_EQ(counts[10], (10 * 100 + 1) & 0xFF);
  for (int hour = 11; hour < 24; ++hour) EXPECT_EQ(counts[hour], 0);
}

// A copy replaces only the first record.
TEST_F(ActivityRecordTest, CopyOfTheFirstRecord) {
  dir_.Write("TIMELOG.BBS", SampleRecord() + std::string(29, 'b'));
  dir_.Write("timelog.old", std::string(200, 'o'));
  EXPECT_EQ(Copy(), ResolveFileName(*fs_, dir_ / "TIMELOG.OLD")) << "as the lookup finds it";
  EXPECT_EQ(dir_.Read("timelog.old"), SampleRecord() + std::string(129, 'o'));
  EXPECT_EQ(dir_.Read("TIMELOG.BBS").size(), 100u);
}

// A copy from a missing source writes zeros.
TEST_F(ActivityRecordTest, CopyFromAMissingSource) {
  EXPECT_EQ(Copy(), dir_ / "TIMELOG.OLD");
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), std::string(kActivityRecordSize, '\0'));
}

// The record's read and write fail, naming their file, at the operation that fails; the
// message a sysop then sees is the message of the step, tested with each program's steps.
TEST_F(ActivityRecordTest, FailingReadOrWrite) {
  const std::string log = dir_ / "TIMELOG.BBS";
  for (const char* operation : {"read", "write"}) {
    test::FaultyFileSystem faulty(*fs_, [&](const std::string& op, const std::string&) { return op == operation; });
    FileWork work(faulty);
    ByteFile file = test::UpdateFile(work.files(), log);
    try {
      if (operation == std::string("read")) {
        ReadActivityRecord(file);
      } else {
        WriteActivityRecord(file, ActivityRecord{});
      }
      ADD_FAILURE() << operation << " did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.path(), log) << operation;
    }
  }
}

}  // namespace
}  // namespace hg
