// Whole-file replacement and name matching where the file system keeps permission bits and
// tells the case of names apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/file_work.h"
#include "common/files.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"

namespace hg {
namespace {

class FilesPosixTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

TEST_F(FilesPosixTest, ReplacementKeepsPermissionBits) {
  namespace fs = std::filesystem;
  dir_.Write("LIMITS.CTL", "x");
  fs::permissions(dir_ / "LIMITS.CTL", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto before = fs::status(dir_ / "LIMITS.CTL").permissions();
  FileWork work(*fs_);
  FileTable& files = work.files();
  WriteLine(files.OpenWrite(dir_ / "LIMITS.CTL"), {"y"});
  files.CloseAll();
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "y\r\n");
  EXPECT_EQ(fs::status(dir_ / "LIMITS.CTL").permissions(), before);
}

TEST_F(FilesPosixTest, ExactSpellingWinsElseFirstInByteOrder) {
  dir_.Write("Timelog.Bbs", "b");
  dir_.Write("timelog.BBS", "c");
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "Timelog.Bbs");
  dir_.Write("TIMELOG.BBS", "a");
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "TIMELOG.BBS");
}

}  // namespace
}  // namespace hg
