/*
 * Checks the control values against real files in a temporary directory: the exact bytes written,
 * the values read back, and which odd inputs read as zero and which fail.
 */
#include "common/control_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

class ControlFileTest : public ::testing::Test {
 protected:
  // Stores the bytes as the control file and reads them back through a fresh FileWork. A Failure
  // from ReadControlValues passes through to the caller, which the EXPECT_THROW checks rely on.
  ControlSettings Read(const std::string& bytes) {
    dir_.Write("HOURGATE.CTL", bytes);
    FileWork work(*fs_);
    TextReader file = test::ReadFile(work.files(), dir_ / "HOURGATE.CTL");
    const ControlSettings settings = ReadControlValues(file);
    file.Close();
    return settings;
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

const char kSetupFile[] = " 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 0 \r\n";

// The file is written as eight printed lines.
TEST_F(ControlFileTest, EightPrintedLines) {
  FileWork work(*fs_);
  TextWriter file = test::ReplaceFile(work.files(), dir_ / "HOURGATE.CTL");
  WriteControlValues(file, ControlSettings{1, 2, 0, 1, 12, 25, 0, 0});
  file.Commit();
  EXPECT_EQ(dir_.Read("HOURGATE.CTL"), kSetupFile);
  // Six one-digit lines of 5 bytes and two two-digit lines of 6 make 42.
  EXPECT_EQ(dir_.Read("HOURGATE.CTL").size(), 42u);
}

// What was written reads back.
TEST_F(ControlFileTest, RoundTrip) {
  EXPECT_EQ(Read(kSetupFile), (ControlSettings{1, 2, 0, 1, 12, 25, 0, 0}));
  // Covers both ends of the 16-bit range, a minus sign in place of the leading blank, and a ninth
  // line that is left unread.
  EXPECT_EQ(Read(" 1 \r\n-1 \r\n 32767 \r\n-32768 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\nextra\r\n"),
            (ControlSettings{1, -1, 32767, -32768, 5, 14, 14, 2}));
}

// Empty or non-numeric lines read as zero.
TEST_F(ControlFileTest, EmptyOrNonNumericLines) {
  // The empty line and the "x" each still take up a field, so the values after them keep their
  // places.
  EXPECT_EQ(Read("\r\n 2 \r\nx\r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 3 \r\n"),
            (ControlSettings{0, 2, 0, 1, 12, 25, 0, 3}));
}

// Short or out-of-range files fail.
TEST_F(ControlFileTest, ShortOrOutOfRangeFiles) {
  EXPECT_THROW(Read(""), Failure);
  EXPECT_THROW(Read(" 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n"), Failure);
  // 32768 is one more than int16_t holds; the line count is right here, so the value alone causes
  // the failure.
  EXPECT_THROW(Read(" 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 32768 \r\n"), Failure);
}

// Line-feed endings read as their lines.
TEST_F(ControlFileTest, LineFeedEndings) {
  const ControlSettings setup{1, 2, 0, 1, 12, 25, 0, 0};
  EXPECT_EQ(Read("1\n2\n0\n1\n12\n25\n0\n0\n"), setup);
  // Mixed line ends are accepted within one file, and the last value needs none.
  EXPECT_EQ(Read(" 1 \n 2 \r\n 0 \n 1 \r\n 12 \n 25 \n 0 \r\n 0 "), setup);
  EXPECT_EQ(Read("\n 2 \nx\n 1 \n 12 \n 25 \n 0 \n 3 \n"), (ControlSettings{0, 2, 0, 1, 12, 25, 0, 3}));
  // The end of the file after the seventh line feed does not count as an empty eighth value.
  EXPECT_THROW(Read("1\n2\n0\n1\n12\n25\n0\n"), Failure);
}

}  // namespace
}  // namespace hg
