// The real file system of Windows meeting files that another handle holds, on a clock of the
// test's: the holder lets go at a moment of that clock, or never, and no test waits for real.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/activity_record.h"
#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/fake_wait_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

using std::chrono::milliseconds;
using Names = std::vector<std::string>;

// A handle on a file as another program keeps it: read and write shared, or only read, and
// never delete.
class Holder {
 public:
  Holder(const std::string& path, DWORD sharing)
      : file_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Release(); }
  bool holds() const { return file_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (holds()) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
};

constexpr DWORD kReadWriteShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The reason of the refusal, the system's own text (a sharing violation, or for a rename
// access denied), with the hold named.
const auto kHeldReason = ::testing::EndsWith(" (held by another program)");

class HeldFilesTest : public ::testing::Test {
 protected:
  void Replace(const std::string& name, const std::string& line) {
    FileWork work(*fs_);
    test::CommitLine(work.files(), dir_ / name, line);
  }
  void Delete(FileSystem& fs, const std::string& name) { FileWork(fs).files().Delete(dir_ / name); }

  test::TempDir dir_;
  test::FakeWaitClock clock_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem(clock_);
};

// A held file is replaced or deleted once it is let go.
TEST_F(HeldFilesTest, LetGo) {
  struct Case {
    const char* name;
    std::function<void()> act;
    Names left;
  };
  const Case cases[] = {
      {"LIMITS.CTL", [&] { Replace("LIMITS.CTL", "new"); }, {"LIMITS.CTL"}},
      {"TIMELOG.BBS", [&] { Delete(*fs_, "TIMELOG.BBS"); }, {"LIMITS.CTL"}},
  };
  for (const Case& c : cases) {
    dir_.Write(c.name, "old\r\n");
    Holder holder(dir_ / c.name, kReadWriteShared);
    ASSERT_TRUE(holder.holds());
    clock_.At(clock_.Now() + milliseconds(300), [&] { holder.Release(); });
    EXPECT_EQ(test::ReasonOf(c.act), "no failure") << c.name;
    EXPECT_FALSE(holder.holds()) << c.name << ": done before the holder let go";
    EXPECT_EQ(dir_.Names(), c.left) << c.name;
  }
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "new\r\n");
}

// A file held past the patience fails with its reason and loses nothing.
TEST_F(HeldFilesTest, HeldPastThePatience) {
  dir_.Write("LIMITS.CTL", "old\r\n");
  dir_.Write("TIMELOG.BBS", "log");
  Holder limits(dir_ / "LIMITS.CTL", kReadWriteShared);
  Holder log(dir_ / "TIMELOG.BBS", kReadWriteShared);
  EXPECT_THAT(test::ReasonOf([&] { Replace("LIMITS.CTL", "new"); }), kHeldReason);
  EXPECT_EQ(clock_.slept(), milliseconds(5000));
  EXPECT_THAT(test::ReasonOf([&] { Delete(*fs_, "TIMELOG.BBS"); }), kHeldReason);
  EXPECT_EQ(clock_.slept(), milliseconds(10000));
  EXPECT_EQ(dir_.Names(), (Names{"LIMITS.CTL", "TIMELOG.BBS"})) << "no temporary left";
  EXPECT_EQ(dir_.Read("LIMITS.CTL"), "old\r\n");
}

// A rename refused with access denied by a target that nothing holds fails at once.
TEST_F(HeldFilesTest, RefusedReplacement) {
  FileWork work(*fs_);
  TextWriter limits = test::ReplaceFile(work.files(), dir_ / "LIMITS.CTL");
  WriteLine(limits, {"new"});
  ASSERT_TRUE(CreateDirectoryA((dir_ / "LIMITS.CTL").c_str(), nullptr));
  EXPECT_EQ(test::ReasonOf([&] { limits.Commit(); }), dir_ / "LIMITS.CTL: Access denied");
  EXPECT_TRUE(clock_.sleeps().empty());
  EXPECT_EQ(dir_.Names(), Names{"LIMITS.CTL"}) << "no temporary left";
}

// An update waits for a held file only where the step writes it.
// TIMELOG.OLD held against writing: a step that only reads it opens it for reading at once,
// one that writes it waits for the read-write open, and fails as held when it never comes.
TEST_F(HeldFilesTest, UpdateOfAHeldFile) {
  dir_.Write("TIMELOG.OLD", std::string(kActivityRecordSize, 'o'));
  Holder holder(dir_ / "TIMELOG.OLD", FILE_SHARE_READ);
  ASSERT_TRUE(holder.holds());
  {
    FileWork work(*fs_);
    ByteFile log = test::UpdateFile(work.files(), dir_ / "TIMELOG.OLD", UpdateUse::kReads);
    EXPECT_EQ(ReadActivityRecord(log)[0], 'o');
    EXPECT_TRUE(clock_.sleeps().empty());
  }
  FileWork work(*fs_);
  FileTable& files = work.files();
  EXPECT_THAT(test::ReasonOf([&] { test::UpdateFile(files, dir_ / "TIMELOG.OLD", UpdateUse::kWrites); }), kHeldReason);
  EXPECT_EQ(clock_.slept(), milliseconds(5000));
  clock_.At(clock_.Now() + milliseconds(300), [&] { holder.Release(); });
  const ActivityRecord record{};
  EXPECT_EQ(test::ReasonOf([&] {
              ByteFile log = test::UpdateFile(files, dir_ / "TIMELOG.OLD", UpdateUse::kWrites);
              WriteActivityRecord(log, record);
              log.Close();
            }),
            "no failure");
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), std::string(kActivityRecordSize, '\0'));
}

// A run's patience is shared by its operations.
// Past the 15 s of a run, a held file fails at its first refusal; the next run waits again.
TEST_F(HeldFilesTest, SharedPatience) {
  dir_.Write("TIMELOG.BBS", "log");
  Holder holder(dir_ / "TIMELOG.BBS", kReadWriteShared);
  const auto remove = [&](FileSystem& fs) { return test::ReasonOf([&] { Delete(fs, "TIMELOG.BBS"); }); };
  for (int operation = 1; operation <= 4; ++operation) {
    EXPECT_THAT(remove(*fs_), kHeldReason) << operation;
    EXPECT_EQ(clock_.slept(), milliseconds(5000 * std::min(operation, 3))) << operation;
  }
  const std::unique_ptr<FileSystem> next_run = platform::MakeRealFileSystem(clock_);
  EXPECT_THAT(remove(*next_run), kHeldReason);
  EXPECT_EQ(clock_.slept(), milliseconds(20000));
}

}  // namespace
}  // namespace hg
