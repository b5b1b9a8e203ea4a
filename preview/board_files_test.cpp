#include "preview/board_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/temp_dir.h"

namespace hg::preview {
namespace {

using maintenance::testing::ActivityBytes;

TEST(ReadLogCounts, ReadsTheFirstRecordAndCountsBytesAShortLogLacksAs0) {
  const std::string record = ActivityBytes({{0, 7}, {9, 300}, {10, 0x0102}, {23, -1}});
  struct Case {
    std::string bytes;
    HourCounts counts;
  };
  HourCounts whole{};
  whole[0] = 7, whole[9] = 300, whole[10] = 0x0102, whole[23] = -1;
  HourCounts short_log{};
  short_log[0] = 7, short_log[9] = 300, short_log[10] = 0x02;  // hour 10's high byte is missing
  const Case cases[] = {
      {record, whole},
      {record + std::string(200, '\xff'), whole},  // bytes after the record are not read
      {record.substr(0, 30), short_log},
      {"", HourCounts{}},
  };
  hg::testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (const Case& c : cases) {
    dir.Write("TIMELOG.BBS", c.bytes);
    FileWork work(*fs);
    EXPECT_EQ(ReadLogCounts(work, dir / "TIMELOG.BBS"), c.counts) << c.bytes.size() << " bytes";
    EXPECT_EQ(dir.Read("TIMELOG.BBS"), c.bytes);
  }
}

TEST(ReadLogCounts, MissingLogIsNothingAndIsNotCreated) {
  hg::testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  FileWork work(*fs);
  EXPECT_EQ(ReadLogCounts(work, dir / "TIMELOG.OLD"), std::nullopt);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace hg::preview
