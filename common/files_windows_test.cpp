// Whole-file replacement and deletion where files carry the attributes of Windows.
#include <windows.h>
// windows.h maps this name to DeleteFileA; the one meant here is the system's own.
#undef DeleteFile

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

using Names = std::vector<std::string>;

class FilesWindowsTest : public ::testing::Test {
 protected:
  DWORD Attributes(const std::string& name) { return GetFileAttributesA((dir_ / name).c_str()); }
  void SetAttributes(const std::string& name, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesA((dir_ / name).c_str(), attributes)) << name;
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

// A read-only file is neither replaced nor deleted.
TEST_F(FilesWindowsTest, ReadOnlyFile) {
  dir_.Write("LIMITS.CTL", "kept\r\n");
  SetAttributes("LIMITS.CTL", FILE_ATTRIBUTE_READONLY);
  FileWork work(*fs_);
  FileTable& files = work.files();
  EXPECT_THROW(test::ReplaceFile(files, dir_ / "LIMITS.CTL"), Failure) << "refused at the open, before any work";
  EXPECT_THROW(files.Delete(dir_ / "LIMITS.CTL"), Failure);
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "kept\r\n");
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"});
  SetAttributes("LIMITS.CTL", FILE_ATTRIBUTE_NORMAL);
}

// A replacement keeps the hidden and system attributes.
TEST_F(FilesWindowsTest, HiddenAndSystemAttributes) {
  dir_.Write("HOURGATE.TXT", "old\r\n");
  SetAttributes("HOURGATE.TXT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  FileWork work(*fs_);
  test::CommitLine(work.files(), dir_ / "HOURGATE.TXT", "new");
  EXPECT_EQ(dir_.Read("HOURGATE.TXT"), "new\r\n");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  EXPECT_EQ(Attributes("HOURGATE.TXT") & kept, kept);
  EXPECT_EQ(dir_.Names(), Names{"HOURGATE.TXT"});
}

// A name in another case is the same file, which keeps its spelling.
TEST_F(FilesWindowsTest, NameInAnotherCase) {
  dir_.Write("Timelog.Bbs", "b");
  // The capitals spelling names the file already, with no listing of the directory.
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "TIMELOG.BBS");
  FileWork work(*fs_);
  test::CommitLine(work.files(), dir_ / "TIMELOG.BBS", "replaced");
  EXPECT_EQ(dir_.Names(), Names{"Timelog.Bbs"});
  EXPECT_EQ(dir_.Read("timelog.bbs"), "replaced\r\n");
}

}  // namespace
}  // namespace hg
