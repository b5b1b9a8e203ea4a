#include "common/activity_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/failure.h"
#include "common/platform.h"
#include "tests/support/temp_dir.h"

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
    FileTable files(*fs_);
    int16_t stage = 0;
    const HourCounts counts = ReadActivityHours(files, dir_ / name, stage, 5, 6);
    EXPECT_EQ(stage, 6);
    return counts;
  }
  void Copy(int16_t& stage) {
    FileTable files(*fs_);
    CopyActivityRecord(files, dir_ / "TIMELOG.BBS", dir_ / "TIMELOG.OLD", stage, {7, 5, 8, 9});
  }

  testing::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

TEST_F(ActivityRecordTest, RecordLayout) {
  ASSERT_EQ(SampleRecord().size(), kActivityRecordSize);
  dir_.Write("TIMELOG.OLD", SampleRecord() + "tail");
  const HourCounts counts = Hours("TIMELOG.OLD");
  for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(counts[hour], hour * 100 + 1);
}

TEST_F(ActivityRecordTest, CountsAreTakenAsStored) {
  std::string record(kActivityRecordSize, '\0');
  record[9] = '\xFF';
  record[10] = '\xFF';
  record[11] = '\x00';
  record[12] = '\x80';
  dir_.Write("TIMELOG.OLD", record);
  const HourCounts counts = Hours("TIMELOG.OLD");
  EXPECT_EQ(counts[0], -1);
  EXPECT_EQ(counts[1], -32768);
}

TEST_F(ActivityRecordTest, MissingFileIsCreatedAndShortFileReadsAsZeros) {
  EXPECT_EQ(Hours("TIMELOG.BBS"), HourCounts{});
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
  dir_.Write("TIMELOG.OLD", SampleRecord().substr(0, 30));
  const HourCounts counts = Hours("TIMELOG.OLD");
  for (int hour = 0; hour < 10; ++hour) EXPECT_EQ(counts[hour], hour * 100 + 1);
  EXPECT_EQ(counts[10], (10 * 100 + 1) & 0xFF);
  for (int hour = 11; hour < 24; ++hour) EXPECT_EQ(counts[hour], 0);
}

TEST_F(ActivityRecordTest, CopyReplacesOnlyTheFirstRecord) {
  dir_.Write("TIMELOG.BBS", SampleRecord() + std::string(29, 'b'));
  dir_.Write("TIMELOG.OLD", std::string(200, 'o'));
  int16_t stage = 0;
  Copy(stage);
  EXPECT_EQ(stage, 9);
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), SampleRecord() + std::string(129, 'o'));
  EXPECT_EQ(dir_.Read("TIMELOG.BBS").size(), 100u);
}

TEST_F(ActivityRecordTest, CopyFromMissingSourceWritesZeros) {
  int16_t stage = 0;
  Copy(stage);
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), std::string(kActivityRecordSize, '\0'));
}

TEST_F(ActivityRecordTest, EachStepFailsUnderItsStage) {
  const auto opens_of = [](std::string name) -> FaultyFileSystem::Predicate {
    return [name](const std::string& op, const std::string& path) {
      return op.rfind("open-", 0) == 0 && path.find(name) != std::string::npos;
    };
  };
  const auto first = [](std::string operation) -> FaultyFileSystem::Predicate {
    return [operation, calls = 0](const std::string& op, const std::string&) mutable {
      return op == operation && ++calls == 1;
    };
  };
  struct Case {
    const char* what;
    FaultyFileSystem::Predicate fails;
    int16_t stage;
  };
  const Case cases[] = {{"source open", opens_of("TIMELOG.BBS"), 7},
                        {"destination open", opens_of("TIMELOG.OLD"), 5},
                        {"read", first("read"), 8},
                        {"write", first("write"), 9},
                        {"close", first("close"), 9}};
  for (const Case& c : cases) {
    FaultyFileSystem faulty(*fs_, c.fails);
    FileTable files(faulty);
    int16_t stage = 0;
    EXPECT_THROW(CopyActivityRecord(files, dir_ / "TIMELOG.BBS", dir_ / "TIMELOG.OLD", stage, {7, 5, 8, 9}),
                 Failure)
        << c.what;
    EXPECT_EQ(stage, c.stage) << c.what;
  }
}

}  // namespace
}  // namespace hg
