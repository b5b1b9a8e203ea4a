/*
 * Runs ReadLogCounts on real files in a temporary directory. One test feeds it whole, overlong,
 * cut and empty logs and checks counts, notes and the bytes left on disk; the other checks that a
 * missing log gives nothing and stays missing.
 */
#include "preview/board_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/temp_dir.h"

namespace hg::preview {
namespace {

using maintenance::testing::ActivityBytes;

TEST(ReadLogCounts, ReadsTheFirstRecordAndCountsBytesAShortLogLacksAs0) {
  const std::string record = ActivityBytes({{0, 7}, {9, 300}, {10, 0x0102}, {23, 65535}});
  struct Case {
    std::string bytes;
    HourCounts counts;
    bool noted;  // a run notes a log that holds part of its record
  };
  HourCounts whole{};
  whole[0] = 7, whole[9] = 300, whole[10] = 0x0102, whole[23] = 65535;
  HourCounts short_log{};
  // The cut at 30 bytes falls inside the two-byte count of hour 10. The low byte comes first, so
  // 0x0102 shrinks to 0x02, and hour 23 lies wholly beyond the cut and stays 0.
  short_log[0] = 7, short_log[9] = 300, short_log[10] = 0x02;  // hour 10's high byte is missing
  // The empty log is shorter than a record too, yet it expects no note: only a partly filled
  // record is noted.
  const Case cases[] = {
      {record, whole, false},
      {record + std::string(200, '\xff'), whole, false},  // bytes after the record are not read
      {record.substr(0, 30), short_log, true},
      {"", HourCounts{}, false},
  };
  hg::testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (const Case& c : cases) {
    dir.Write("TIMELOG.BBS", c.bytes);
    FileWork work(*fs);
    std::vector<std::string> notes;
    EXPECT_EQ(ReadLogCounts(work, dir / "TIMELOG.BBS", notes), c.counts) << c.bytes.size() << " bytes";
    const std::vector<std::string> expected_notes = {(dir / "TIMELOG.BBS") + ": 30 of 71 bytes; the rest read as 0"};
    EXPECT_EQ(notes, c.noted ? expected_notes : std::vector<std::string>{}) << c.bytes.size() << " bytes";
    // Reading must leave the log byte for byte as it was.
    EXPECT_EQ(dir.Read("TIMELOG.BBS"), c.bytes);
  }
}

TEST(ReadLogCounts, MissingLogIsNothingAndIsNotCreated) {
  hg::testing::TempDir dir;
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  FileWork work(*fs);
  std::vector<std::string> notes;
  EXPECT_EQ(ReadLogCounts(work, dir / "TIMELOG.OLD", notes), std::nullopt);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace hg::preview
