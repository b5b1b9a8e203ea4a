#include "common/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

using Names = std::vector<std::string>;

class FilesTest : public ::testing::Test {
 protected:
  void WriteText(FileSystem& fs, const std::string& name, const std::string& line) {
    FileWork work(fs);
    test::CommitLine(work.files(), dir_ / name, line);
    work.SyncChanges();
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
  FileWork work_{*fs_};
  FileTable& files_ = work_.files();
};

// An update open creates a missing file, empty.
TEST_F(FilesTest, UpdateOfAMissingFile) {
  test::UpdateFile(files_, dir_ / "TIMELOG.BBS").Close();
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), "");
}

// A read open and a delete fail on a missing file.
TEST_F(FilesTest, ReadOrDeleteOfAMissingFile) {
  EXPECT_THROW(test::ReadFile(files_, dir_ / "LIMITS.OLD"), Failure);
  EXPECT_THROW(files_.Delete(dir_ / "TIMELOG.BBS"), Failure);
  EXPECT_THROW(test::UpdateFile(files_, dir_ / "missing" + platform::kDirectorySeparator + "TIMELOG.BBS"), Failure);
}

// The look at a name tells what is there, and missing only where nothing is; any other
// failure of the look is the system's, and the lookup of the name fails with it.
TEST_F(FilesTest, LookAtAName) {
  dir_.Write("LIMITS.CTL", "x");
  std::filesystem::create_directory(dir_ / "sub");
  const std::string separator(1, platform::kDirectorySeparator);
#ifdef _WIN32
  const std::string refused = "LIMITS<CTL";  // a character no name may hold
#else
  const std::string refused(300, 'N');  // longer than any name may be
#endif
  struct Case {
    std::string name;
    std::string path;
    FileKind kind;
    bool fails;
  };
  const Case cases[] = {
      {"a file", dir_ / "LIMITS.CTL", FileKind::kRegular, false},
      {"a directory", dir_ / "sub", FileKind::kDirectory, false},
      {"nothing", dir_ / "LIMITS.OLD", FileKind::kMissing, false},
      {"under a missing directory", dir_ / "gone" + separator + "LIMITS.OLD", FileKind::kMissing, false},
      {"under a file", dir_ / "LIMITS.CTL" + separator + "LIMITS.OLD", FileKind::kMissing, false},
      {"a name the system refuses", dir_ / refused, FileKind::kMissing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileKind kind = FileKind::kOther;
    const IoStatus status = fs_->Kind(c.path, kind);
    EXPECT_EQ(status.ok(), !c.fails) << status.error;
    if (!c.fails) {
      EXPECT_EQ(kind, c.kind);
      continue;
    }
    EXPECT_NE(status.code, 0u);
    try {
      ResolveFileName(*fs_, c.path);
      ADD_FAILURE() << "the lookup went on past a look that failed";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.path(), c.path);
      EXPECT_EQ(failure.reason(), status.error);
    }
  }
}

// A directory in a file's place fails every open and delete.
TEST_F(FilesTest, DirectoryInAFilesPlace) {
  std::filesystem::create_directory(dir_ / "LIMITS.CTL");
  test::RecordingFileSystem recording(*fs_);
  FileWork work(recording);
  FileTable& files = work.files();
  EXPECT_THROW(test::ReadFile(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(test::ReplaceFile(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(test::UpdateFile(files, dir_ / "LIMITS.CTL"), Failure);
  EXPECT_THROW(files.Delete(dir_ / "LIMITS.CTL"), Failure);
  const std::string path = dir_ / "LIMITS.CTL";
  const std::string look = "kind " + path;  // the lookup of the name, found in capitals
  EXPECT_EQ(recording.operations(), (Names{look, "open-read " + path, look, "resolve " + path, look, look, look,
                                           "open-update " + path, "open-write " + path, "open-read " + path, look,
                                           look}))
      << "the write open and the delete fail before touching the directory";
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"});
}

// A directory that is a file fails every open.
TEST_F(FilesTest, FileAsTheDirectory) {
  dir_.Write("ra", "not a directory");
  const std::string inside = dir_ / "ra" + platform::kDirectorySeparator + "HOURGATE.CTL";
  EXPECT_THROW(test::ReadFile(files_, inside), Failure);
  EXPECT_THROW(test::ReplaceFile(files_, inside), Failure);
  EXPECT_THROW(test::UpdateFile(files_, inside), Failure);
}

// A replacement replaces the whole file at its commit.
TEST_F(FilesTest, ReplacementOnCommit) {
  dir_.Write("LIMITS.CTL", "old content that is longer\r\n");
  TextWriter out = test::ReplaceFile(files_, dir_ / "LIMITS.CTL");
  WriteLine(out, {"new"});
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "old content that is longer\r\n");
  out.Commit();
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "new\r\n");
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"});
}

// A failed write leaves the target and no temporary.
TEST_F(FilesTest, FailedWrite) {
  for (const char* operation : {"open-temporary", "write", "sync", "close", "rename"}) {
    dir_.Write("HOURGATE.CTL", "previous");
    test::FaultyFileSystem faulty(*fs_, [&](const std::string& op, const std::string&) { return op == operation; });
    FileWork work(faulty);
    EXPECT_THROW(
        {
          TextWriter out = test::ReplaceFile(work.files(), dir_ / "HOURGATE.CTL");
          WriteLine(out, {"next"});
          out.Commit();
        },
        Failure)
        << operation;
    EXPECT_EQ(dir_.Read("HOURGATE.CTL"), "previous") << operation;
    EXPECT_EQ(dir_.Names(), Names{"HOURGATE.CTL"}) << operation;
  }
}

// A replacement rolled back, or gone uncommitted, leaves a missing target missing.
TEST_F(FilesTest, RolledBackWrite) {
  for (const bool explicitly : {true, false}) {
    TextWriter out = test::ReplaceFile(files_, dir_ / "HOURGATE.TXT");
    WriteLine(out, {"report"});
    if (explicitly) out.Rollback();
  }
  EXPECT_EQ(dir_.Names(), Names{});
}

// Names match without regard to case.
TEST_F(FilesTest, CaseOfNames) {
  dir_.Write("limits.ctl", "lower");
  TextReader in = test::ReadFile(files_, dir_ / "LIMITS.CTL");
  EXPECT_EQ(ReadLine(in), "lower");
  in.Close();
  WriteText(*fs_, "LIMITS.CTL", "replaced");
  EXPECT_EQ(dir_.Names(), Names{"limits.ctl"});
  EXPECT_EQ(dir_.Read("limits.ctl"), "replaced\r\n");
  WriteText(*fs_, "HOURGATE.TXT", "created");
  EXPECT_TRUE(dir_.Exists("HOURGATE.TXT"));
}

TEST_F(FilesTest, BytesAtPositions) {
  dir_.Write("TIMELOG.OLD", std::string(10, 'o'));
  ByteFile file = test::UpdateFile(files_, dir_ / "TIMELOG.OLD");
  file.Write(2, "AB", 2);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(8, buffer, sizeof buffer), 2u);
  file.Close();
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "ooABoooooo");
}

// Refuses the accesses of an update open above `granted`, each with its own reason.
class RefusedAccesses : public FileSystemWrapper {
 public:
  RefusedAccesses(FileSystem& target, Access granted) : FileSystemWrapper(target), granted_(granted) {}
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    if (access == Access::kReadWrite && granted_ != Access::kReadWrite) return {"read-write refused"};
    if (access == Access::kWrite && granted_ == Access::kRead) return {"write-only refused"};
    return FileSystemWrapper::Open(path, access, mode, handle);
  }

 private:
  Access granted_;
};

// An update falls back to write-only, then read-only: a file that could only be opened for
// writing refuses a read, one opened for reading refuses a write, each with the reason the
// read-write open was refused for, as the system would give it.
TEST_F(FilesTest, UpdateFallbacks) {
  dir_.Write("TIMELOG.OLD", "0123456789");
  const std::string path = dir_ / "TIMELOG.OLD";
  char buffer[4] = {};
  {
    RefusedAccesses write_only(*fs_, Access::kWrite);
    FileWork work(write_only);
    ByteFile file = test::UpdateFile(work.files(), path);
    file.Write(0, "W", 1);
    EXPECT_EQ(test::ReasonOf([&] { file.Read(0, buffer, sizeof buffer); }), path + ": read-write refused");
    file.Close();
  }
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "W123456789");
  {
    RefusedAccesses read_only(*fs_, Access::kRead);
    FileWork work(read_only);
    ByteFile file = test::UpdateFile(work.files(), path);
    EXPECT_EQ(file.Read(1, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "1234");
    EXPECT_EQ(test::ReasonOf([&] { file.Write(0, "R", 1); }), path + ": read-write refused");
    file.Close();
  }
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), "W123456789");
  test::FaultyFileSystem refused(*fs_,
                                 [](const std::string& op, const std::string&) { return op.rfind("open-", 0) == 0; });
  FileWork work(refused);
  EXPECT_THROW(test::UpdateFile(work.files(), path), Failure);
}

// An update waits only where it has no lesser access or its step writes the file. The
// opens of an update, each refused but the read-only one: only the last try, and the
// read-write try of a file the step writes, may wait for a file that another program holds;
// a try given up as held ends the open. Every try waits for ranges others lock.
TEST_F(FilesTest, UpdateWaits) {
  struct Tries : FileSystemWrapper {
    using FileSystemWrapper::FileSystemWrapper;
    IoStatus refusal;
    std::vector<std::string> tries;
    IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
      tries.push_back(std::to_string(static_cast<int>(access)) + (mode.fallBack ? " falls back" : " waits") +
                      (mode.lockedRanges ? "" : " ranges?"));
      if (access != Access::kRead) return refusal;
      return FileSystemWrapper::Open(path, access, mode, handle);
    }
  };
  const std::string read_write = std::to_string(static_cast<int>(Access::kReadWrite));
  const std::string write = std::to_string(static_cast<int>(Access::kWrite));
  const std::string read = std::to_string(static_cast<int>(Access::kRead));
  struct Case {
    UpdateUse use;
    IoStatus refusal;
    Names tries;
  };
  const IoStatus held{"Sharing violation (held by another program)", 32, true};
  const Case cases[] = {
      {UpdateUse::kReads, {"Sharing violation", 32}, {read_write + " falls back", write + " falls back", read + " waits"}},
      {UpdateUse::kWrites, {"Access denied", 5}, {read_write + " waits", write + " falls back", read + " waits"}},
      {UpdateUse::kWrites, held, {read_write + " waits"}},
  };
  dir_.Write("TIMELOG.OLD", "o");
  for (const Case& c : cases) {
    Tries fs(*fs_);
    fs.refusal = c.refusal;
    FileWork work(fs);
    const bool ends = c.tries.size() == 1;
    try {
      test::UpdateFile(work.files(), dir_ / "TIMELOG.OLD", c.use);
      EXPECT_FALSE(ends) << c.tries.back();
    } catch (const Failure& failure) {
      EXPECT_TRUE(ends) << failure.what();
      EXPECT_EQ(failure.reason(), held.error);
    }
    EXPECT_EQ(fs.tries, c.tries);
  }
}

// The recording lists the operations of a replacement.
TEST_F(FilesTest, RecordedReplacement) {
  test::RecordingFileSystem recording(*fs_);
  WriteText(recording, "HOURGATE.TXT", "r");
  const std::string path = dir_ / "HOURGATE.TXT";
  const std::string temporary = dir_ / ".HOURGATE.TXT.hgtmp";
  // Neither spelling exists yet, so the directory is listed once before the file is made.
  EXPECT_EQ(recording.operations(),
            (Names{"kind " + path, "kind " + dir_ / "hourgate.txt", "list " + dir_.path(), "resolve " + path,
                   "kind " + path, "open-temporary " + path, "write " + temporary,
                   "sync " + temporary, "close " + temporary, "rename " + path,
                   "sync-directory " + dir_.path()}))
      << "the replacement's directory is fsynced when asked";
}

// Only the directory of a file made, renamed over or deleted is fsynced, once, and only
// when asked: that of a file that an update open finds is not.
TEST_F(FilesTest, FsyncedChanges) {
  dir_.Write("TIMELOG.BBS", "log");
  test::RecordingFileSystem recording(*fs_);
  const auto fsynced = [&] {
    const Names& ops = recording.operations();
    return std::count(ops.begin(), ops.end(), "sync-directory " + dir_.path());
  };
  FileWork work(recording);
  test::UpdateFile(work.files(), dir_ / "TIMELOG.BBS").Close();
  work.SyncChanges();
  EXPECT_EQ(fsynced(), 0) << "a file found";
  test::UpdateFile(work.files(), dir_ / "TIMELOG.OLD").Close();
  EXPECT_EQ(fsynced(), 0) << "not before it is asked for";
  work.SyncChanges();
  EXPECT_EQ(fsynced(), 1) << "a file made";
  work.files().Delete(dir_ / "TIMELOG.BBS");
  test::CommitLine(work.files(), dir_ / "HOURGATE.TXT", "report");
  EXPECT_EQ(fsynced(), 1) << "not before it is asked for";
  work.SyncChanges();
  work.SyncChanges();
  EXPECT_EQ(fsynced(), 2) << "one directory, fsynced once";
  {
    TextWriter uncommitted = test::ReplaceFile(work.files(), dir_ / "HOURGATE.TXT");
    WriteLine(uncommitted, {"again"});
  }
  work.SyncChanges();
  EXPECT_EQ(fsynced(), 2) << "a rolled back replacement changes nothing";
}

// A directory is listed only for a name in neither capitals nor lower case, once per run;
// the files the run creates, renames over and deletes keep that listing true.
TEST_F(FilesTest, OneListing) {
  dir_.Write("Limits.Old", "x");
  if (std::filesystem::exists(dir_ / "LIMITS.OLD"))
    GTEST_SKIP() << "this file system keeps no case apart in names";
  dir_.Write("Timelog.Bbs", "y");
  dir_.Write("HOURGATE.CTL", "z");
  test::RecordingFileSystem recording(*fs_);
  FileWork work(recording);
  FileTable& files = work.files();
  FileNames& names = work.names();
  EXPECT_EQ(names.Resolve(dir_ / "LIMITS.OLD"), dir_ / "Limits.Old");
  EXPECT_EQ(names.Resolve(dir_ / "TIMELOG.BBS"), dir_ / "Timelog.Bbs");
  EXPECT_EQ(names.Resolve(dir_ / "HOURGATE.CTL"), dir_ / "HOURGATE.CTL");
  test::UpdateFile(files, dir_ / "Timelog.Old").Close();
  EXPECT_EQ(names.Resolve(dir_ / "TIMELOG.OLD"), dir_ / "Timelog.Old") << "created by the run";
  test::CommitLine(files, dir_ / "Hourgate.Txt", "report");
  EXPECT_EQ(names.Resolve(dir_ / "HOURGATE.TXT"), dir_ / "Hourgate.Txt") << "renamed into place by the run";
  files.Delete(dir_ / "TIMELOG.BBS");
  EXPECT_EQ(names.Resolve(dir_ / "TIMELOG.BBS"), dir_ / "TIMELOG.BBS") << "deleted by the run";
  const Names& ops = recording.operations();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "list " + dir_.path()), 1);
}

}  // namespace
}  // namespace hg
