// Whole-file replacement and deletion where files carry the attributes of Windows.
#include <windows.h>
// windows.h maps this name to DeleteFileA; the one meant here is the system's own.
#undef DeleteFile

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// The system's own words for an error, as a reason carries them: no period, no line end.
std::string ErrorTextOf(DWORD code) {
  wchar_t text[256] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 256, nullptr);
  std::string message = std::filesystem::path(text).string();
  while (!message.empty() && std::string_view("\r\n .").find(message.back()) != std::string_view::npos) {
    message.pop_back();
  }
  return message;
}

class FilesWindowsTest : public ::testing::Test {
 protected:
  // Gives INVALID_FILE_ATTRIBUTES, with every bit set, when the call fails, so a mask test alone
  // doesn't show that the file exists.
  DWORD Attributes(const std::string& name) { return GetFileAttributesA((dir_ / name).c_str()); }
  // ASSERT_TRUE needs a void function and on failure leaves only this helper; the calling test is
  // marked failed but runs on.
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

// The refusal of a read-only file says so, after the system's words, and names the file as
// the disk spells it.
TEST_F(FilesWindowsTest, ReadOnlyReason) {
  dir_.Write("limits.ctl", "kept\r\n");
  SetAttributes("limits.ctl", FILE_ATTRIBUTE_READONLY);
  FileWork work(*fs_);
  const std::string refused = dir_ / "limits.ctl: " + ErrorTextOf(ERROR_ACCESS_DENIED) + " (read-only)";
  EXPECT_EQ(test::ReasonOf([&] { test::ReplaceFile(work.files(), dir_ / "LIMITS.CTL"); }), refused);
  EXPECT_EQ(test::ReasonOf([&] { work.files().Delete(dir_ / "LIMITS.CTL", test::kTestUse); }), refused);
  SetAttributes("limits.ctl", FILE_ATTRIBUTE_NORMAL);
}

// A directory whose name has letters outside ASCII, given in UTF-8, is the one on disk: files
// are made, found by another case of their names, replaced and deleted there.
TEST_F(FilesWindowsTest, DirectoryNameOutsideAscii) {
  const std::wstring wide_directory = std::filesystem::path(dir_.path()).wstring() + L"R\u00E4 B\u00F8" L"ard";
  ASSERT_TRUE(CreateDirectoryW(wide_directory.c_str(), nullptr));
  const std::string directory = dir_ / "R\xC3\xA4 B\xC3\xB8" "ard\\";
  {
    FileWork work(*fs_);
    test::CommitLine(work.files(), directory + "timelog.bbs", "made");
  }
  EXPECT_EQ(ResolveFileName(*fs_, directory + "TIMELOG.BBS"), directory + "timelog.bbs");
  FileWork work(*fs_);
  test::CommitLine(work.files(), directory + "TIMELOG.BBS", "replaced");
  EXPECT_EQ(test::TempDir::ReadFile(wide_directory + L"\\timelog.bbs"), "replaced\r\n");
  std::vector<std::string> names;
  ASSERT_TRUE(fs_->List(directory, names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{".", "..", "timelog.bbs"}));
  work.files().Delete(directory + "TIMELOG.BBS", test::kTestUse);
  EXPECT_EQ(GetFileAttributesW((wide_directory + L"\\timelog.bbs").c_str()), INVALID_FILE_ATTRIBUTES);
  RemoveDirectoryW(wide_directory.c_str());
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
  // Found by its capitals spelling, the file is named as the disk spells it.
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "Timelog.Bbs");
  FileWork work(*fs_);
  test::CommitLine(work.files(), dir_ / "TIMELOG.BBS", "replaced");
  EXPECT_EQ(dir_.Names(), Names{"Timelog.Bbs"});
  EXPECT_EQ(dir_.Read("timelog.bbs"), "replaced\r\n");
}

}  // namespace
}  // namespace hg
