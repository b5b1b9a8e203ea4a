// Whole-file replacement and name matching where the file system keeps permission bits and
// tells the case of names apart, and the writes in place of a directory that refuses new files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

using test::InodeOf;
using test::ModeOf;

class FilesPosixTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

// A replacement keeps the permission bits, whatever the umask, but never setuid or setgid.
TEST_F(FilesPosixTest, PermissionBits) {
  struct Case {
    mode_t before;
    mode_t after;
  };
  const Case cases[] = {{0640, 0640}, {0666, 0666}, {04755, 0755}, {02664, 0664}, {06770, 0770}, {01644, 01644}};
  const test::ScopedUmask mask(077);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    dir_.Write("LIMITS.CTL", "x");
    ASSERT_EQ(chmod((dir_ / "LIMITS.CTL").c_str(), c.before), 0);
    FileWork work(*fs_);
    test::CommitLine(work.files(), dir_ / "LIMITS.CTL", "y");
    EXPECT_EQ(dir_.Read("LIMITS.CTL"), "y\r\n");
    EXPECT_EQ(ModeOf(dir_ / "LIMITS.CTL"), c.after);
  }
}

// A file made, by a replacement or by an open that creates, is never writable by others and
// has no more than the umask leaves.
TEST_F(FilesPosixTest, NewFileModes) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  for (const Case& c : {Case{0, 0664}, Case{022, 0644}, Case{077, 0600}, Case{0027, 0640}}) {
    SCOPED_TRACE(c.umask);
    test::TempDir dir;
    const test::ScopedUmask mask(c.umask);
    FileWork work(*fs_);
    test::CommitLine(work.files(), dir / "HOURGATE.TXT", "report");
    test::UpdateFile(work.files(), dir / "TIMELOG.BBS").Close();
    EXPECT_EQ(ModeOf(dir / "HOURGATE.TXT"), c.mode);
    EXPECT_EQ(ModeOf(dir / "TIMELOG.BBS"), c.mode);
  }
}

// The exact spelling wins, else the first in byte order.
TEST_F(FilesPosixTest, SpellingsOfOneName) {
  dir_.Write("Timelog.Bbs", "b");
  dir_.Write("timelog.BBS", "c");
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "Timelog.Bbs");
  dir_.Write("TIMELOG.BBS", "a");
  EXPECT_EQ(ResolveFileName(*fs_, dir_ / "TIMELOG.BBS"), dir_ / "TIMELOG.BBS");
}

using Names = std::vector<std::string>;
using Refused = test::DirectoryRefusingNewFiles::Refused;

// A replacement the directory refuses is written in place, whole, at its commit: one write
// from its first byte, then cut to the new text and fsynced; no file is made or renamed,
// and the run is told once.
TEST_F(FilesPosixTest, RefusedReplacement) {
  struct Case {
    const char* name;
    Refused refused;
    int code;
    size_t lines;  // of the new LIMITS.CTL
  };
  const Case cases[] = {{"temporary refused", Refused::kTemporary, EACCES, 1},
                        {"temporary not permitted", Refused::kTemporary, EPERM, 1},
                        {"rename not permitted (sticky)", Refused::kRename, EPERM, 1},
                        {"rename refused, a text of several reads", Refused::kRename, EACCES, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("LIMITS.CTL", "an old text, longer than the new one\r\n");
    dir.Write("HOURGATE.TXT", "the previous report\r\n");
    const ino_t inode = InodeOf(dir / "LIMITS.CTL");
    test::DirectoryRefusingNewFiles refusing(*fs_, c.refused, c.code);
    test::RecordingFileSystem recording(refusing);
    FileWork work(recording);
    int told = 0;
    work.files().WhenWritingInPlace([&told] { ++told; });
    TextWriter limits = test::ReplaceFile(work.files(), dir / "LIMITS.CTL");
    std::string text;
    for (size_t line = 0; line < c.lines; ++line) text += "10 60 100 200 400 800 1600\r\n";
    limits.Append(text);
    limits.Commit();
    test::CommitLine(work.files(), dir / "HOURGATE.TXT", "report");
    work.SyncChanges();
    EXPECT_EQ(dir.Read("LIMITS.CTL"), text);
    EXPECT_EQ(dir.Read("HOURGATE.TXT"), "report\r\n");
    EXPECT_EQ(InodeOf(dir / "LIMITS.CTL"), inode);
    EXPECT_EQ(dir.Names(), (Names{"HOURGATE.TXT", "LIMITS.CTL"}));
    EXPECT_EQ(told, 1);
    const std::string path = dir / "HOURGATE.TXT";
    const Names& ops = recording.operations();
    Names report;  // the operations on HOURGATE.TXT itself
    for (const std::string& op : ops) {
      if (op.ends_with(" " + path)) report.push_back(op);
    }
    const Names written{"open-write " + path, "write " + path, "truncate " + path, "sync " + path, "close " + path};
    if (c.refused == Refused::kTemporary) {
      EXPECT_EQ(report, (Names{"kind " + path, "resolve " + path, "kind " + path, "open-temporary " + path,
                               "open-write " + path, "write " + path, "truncate " + path, "sync " + path,
                               "close " + path}));
    } else {
      ASSERT_GE(report.size(), written.size());
      EXPECT_EQ(Names(report.end() - 5, report.end()), written);
      EXPECT_EQ(ops.back(), "remove " + (dir / ".HOURGATE.TXT.hgtmp"));
    }
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "write " + (dir / "LIMITS.CTL")), 1) << "one write";
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "sync-directory " + dir.path()), 0) << "nothing renamed";
  }
}

// Only a refusal of new files turns to writing in place; any other failure fails the open,
// and a file that is not there fails its open in place too: nothing is made.
TEST_F(FilesPosixTest, OtherFailuresAndMissingFiles) {
  struct Case {
    const char* name;
    int code;
    bool exists;
    const char* reason;
  };
  const Case cases[] = {{"disk full", ENOSPC, true, "No space left on device"},
                        {"refused, the file missing", EACCES, false, "No such file or directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.exists) dir.Write("LIMITS.CTL", "old\r\n");
    test::DirectoryRefusingNewFiles refusing(*fs_, Refused::kTemporary, c.code);
    FileWork work(refusing);
    int told = 0;
    work.files().WhenWritingInPlace([&told] { ++told; });
    try {
      test::ReplaceFile(work.files(), dir / "LIMITS.CTL");
      ADD_FAILURE() << "opened";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.path(), dir / "LIMITS.CTL");
      EXPECT_EQ(failure.reason(), c.reason);
    }
    EXPECT_EQ(told, 0);
    EXPECT_EQ(dir.Names(), c.exists ? Names{"LIMITS.CTL"} : Names{});
  }
}

// A file written in place that is rolled back before its commit is left as it was; one
// whose final write fails keeps what had reached it.
TEST_F(FilesPosixTest, InPlaceWriteCutShort) {
  struct Case {
    const char* failing;  // the operation on LIMITS.CTL that fails; none: the file is rolled back
    const char* left;
  };
  const Case cases[] = {{nullptr, "an old text\r\n"},
                        {"write", "an old text\r\n"},
                        {"truncate", "new\r\nd text\r\n"},
                        {"sync", "new\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing == nullptr ? "rolled back" : c.failing);
    test::TempDir dir;
    dir.Write("LIMITS.CTL", "an old text\r\n");
    const std::string path = dir / "LIMITS.CTL";
    test::DirectoryRefusingNewFiles refusing(*fs_, Refused::kTemporary, EACCES);
    test::FaultyFileSystem faulty(refusing, [&](const std::string& operation, const std::string& at) {
      return c.failing != nullptr && operation == c.failing && at == path;
    });
    test::OpenHandles handles(faulty);
    FileWork work(handles);
    {
      TextWriter out = test::ReplaceFile(work.files(), path);
      WriteLine(out, {"new"});
      if (c.failing != nullptr) {
        EXPECT_THROW(out.Commit(), Failure);
      }
    }
    EXPECT_EQ(dir.Read("LIMITS.CTL"), c.left);
    EXPECT_EQ(handles.open(), Names{}) << "the file is closed";
  }
}

}  // namespace
}  // namespace hg
