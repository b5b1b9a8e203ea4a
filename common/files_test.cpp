#include "common/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"

namespace hg {
namespace {

using Names = std::vector<std::string>;

class FilesTest : public ::testing::Test {
 protected:
  void WriteText(FileSystem& fs, const std::string& name, const std::string& line) {
    FileTable files(fs);
    WriteLine(OpenWrite(files, dir_ / name), {line});
    CloseAll(files);
  }

  testing::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
  FileTable files_{*fs_};
};

TEST_F(FilesTest, OpenUpdateCreatesAMissingFileEmpty) {
  OpenUpdate(files_, dir_ / "TIMELOG.BBS");
  CloseAll(files_);
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
}

TEST_F(FilesTest, OpenReadAndDeleteFailOnAMissingFile) {
  EXPECT_THROW(OpenRead(files_, dir_ / "LIMITS.OLD"), Failure);
  EXPECT_THROW(DeleteFile(files_, dir_ / "TIMELOG.BBS"), Failure);
  EXPECT_THROW(OpenUpdate(files_, dir_ / "missing" + platform::kDirectorySeparator + "TIMELOG.BBS"), Failure);
}

TEST_F(FilesTest, DirectoryInAFilesPlaceFailsEveryOpenAndDelete) {
  std::filesystem::create_directory(dir_ / "LIMITS.CTL");
  RecordingFileSystem recording(*fs_);
  FileTable files(recording);
  EXPECT_THROW(OpenRead(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(OpenWrite(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(OpenUpdate(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(DeleteFile(files, dir_ / "LIMITS.CTL"), Failure);
  const std::string path = dir_ / "LIMITS.CTL";
  EXPECT_EQ(recording.operations(), (Names{"open-read " + path, "resolve " + path, "open-update " + path,
                                           "open-write " + path, "open-read " + path}))
      << "the write open and the delete fail before touching the directory";
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"});
}

TEST_F(FilesTest, DirectoryThatIsAFileFailsEveryOpen) {
  dir_.Write("ra", "not a directory");
  const std::string inside = dir_ / "ra" + platform::kDirectorySeparator + "HOURGATE.CTL";
  EXPECT_THROW(OpenRead(files_, inside), Failure);
  EXPECT_THROW(OpenWrite(files_, inside), Failure);
  EXPECT_THROW(OpenUpdate(files_, inside), Failure);
}

TEST_F(FilesTest, OpenWriteReplacesTheWholeFileOnClose) {
  dir_.Write("LIMITS.CTL", "old content that is longer\r\n");
  TextWriter& out = OpenWrite(files_, dir_ / "LIMITS.CTL");
  WriteLine(out, {"new"});
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "old content that is longer\r\n");
  CloseAll(files_);
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "new\r\n");
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"});
}

TEST_F(FilesTest, OpenWriteOfAnOpenFileFails) {
  dir_.Write("HOURGATE.CTL", "x");
  OpenRead(files_, dir_ / "HOURGATE.CTL");
  EXPECT_THROW(OpenWrite(files_, dir_ / "hourgate.ctl"), Failure);
}

TEST_F(FilesTest, FailedWriteLeavesTheTargetAndNoTemporary) {
  for (const char* operation : {"open-temporary", "write", "flush", "close", "rename"}) {
    dir_.Write("HOURGATE.CTL", "previous");
    FaultyFileSystem faulty(*fs_, [&](const std::string& op, const std::string&) { return op == operation; });
    FileTable files(faulty);
    EXPECT_THROW(
        {
          WriteLine(OpenWrite(files, dir_ / "HOURGATE.CTL"), {"next"});
          CloseAll(files);
        },
        Failure)
        << operation;
    AbandonAll(files);
    EXPECT_EQ(dir_.Read("HOURGATE.CTL"), "previous") << operation;
    EXPECT_EQ(dir_.Names(), Names{"HOURGATE.CTL"}) << operation;
  }
}

TEST_F(FilesTest, AbandonedWriteLeavesAMissingTargetMissing) {
  WriteLine(OpenWrite(files_, dir_ / "HOURGATE.TXT"), {"report"});
  AbandonAll(files_);
  EXPECT_EQ(dir_.Names(), Names{});
}

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
  dir_.Write("limits.ctl", "lower");
  TextReader& in = OpenRead(files_, dir_ / "LIMITS.CTL");
  EXPECT_EQ(ReadLine(in), "lower");
  CloseAll(files_);
  WriteText(*fs_, "LIMITS.CTL", "replaced");
  EXPECT_EQ(dir_.Names(), Names{"limits.ctl"});
  EXPECT_EQ(dir_.Read("limits.ctl"), "replaced\r\n");
  WriteText(*fs_, "HOURGATE.TXT", "created");
  EXPECT_TRUE(dir_.Exists("HOURGATE.TXT"));
}

TEST_F(FilesTest, BytesAtPositions) {
  dir_.Write("TIMELOG.OLD", std::string(10, 'o'));
  ByteFile& file = OpenUpdate(files_, dir_ / "TIMELOG.OLD");
  WriteBytes(file, 2, "AB", 2);
  char buffer[16] = {};
  EXPECT_EQ(ReadBytes(file, 8, buffer, sizeof buffer), 2u);
  CloseAll(files_);
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "ooABoooooo");
}

// Each access that OpenUpdate falls back to is the access the system gives: a file that
// could only be opened for writing refuses a read, one opened for reading refuses a write.
TEST_F(FilesTest, OpenUpdateFallsBackToWriteOnlyThenReadOnly) {
  dir_.Write("TIMELOG.OLD", "0123456789");
  const std::string path = dir_ / "TIMELOG.OLD";
  char buffer[4] = {};
  {
    FaultyFileSystem no_read_write(*fs_, [](const std::string& op, const std::string&) { return op == "open-update"; });
    FileTable files(no_read_write);
    ByteFile& file = OpenUpdate(files, path);
    WriteBytes(file, 0, "W", 1);
    EXPECT_THROW(ReadBytes(file, 0, buffer, sizeof buffer), Failure);
    CloseAll(files);
  }
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "W123456789");
  {
    FaultyFileSystem read_only(*fs_, [](const std::string& op, const std::string&) {
      return op == "open-update" || op == "open-write";
    });
    FileTable files(read_only);
    ByteFile& file = OpenUpdate(files, path);
    EXPECT_EQ(ReadBytes(file, 1, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    EXPECT_THROW(WriteBytes(file, 0, "R", 1), Failure);
    CloseAll(files);
  }
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "W123456789");
  FaultyFileSystem refused(*fs_, [](const std::string& op, const std::string&) { return op.rfind("open-", 0) == 0; });
  FileTable files(refused);
  EXPECT_THROW(OpenUpdate(files, path), Failure);
}

TEST_F(FilesTest, RecordingListsTheOperationsOfAReplacement) {
  RecordingFileSystem recording(*fs_);
  WriteText(recording, "HOURGATE.TXT", "r");
  const std::string path = dir_ / "HOURGATE.TXT";
  const std::string temporary = dir_ / ".HOURGATE.TXT.hgtmp";
  // Neither spelling exists yet, so the directory is listed once before the file is made.
  EXPECT_EQ(recording.operations(),
            (Names{"list " + dir_.path(), "resolve " + path, "open-temporary " + path, "write " + temporary,
                   "flush " + temporary, "close " + temporary, "rename " + path}));
}

}  // namespace
}  // namespace hg
