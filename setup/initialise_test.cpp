#include "setup/initialise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "common/read_limits.h"
#include "setup/run_setup.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_dir.h"

namespace hg::setup {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

const ControlSettings kAnswers{1, 2, 0, 1, 12, 25, 0, 0};
const std::string kAnswersControl = " 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 0 \r\n";

std::string Bytes(size_t count, char first) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(first + i % 50);
  return bytes;
}

// Setup's file work over a board on which it notes nothing.
void InitialiseWithoutNotes(FileWork& work, const std::string& directory, const ControlSettings& settings) {
  std::vector<std::string> notes;
  InitialiseFiles(work, directory, settings, notes);
  EXPECT_EQ(notes, std::vector<std::string>{});
}

class InitialiseFilesTest : public ::testing::Test {
 protected:
  void Initialise(const ControlSettings& settings = kAnswers) {
    test::OpenHandles handles(*fs_);
    FileWork work(handles);
    InitialiseWithoutNotes(work, dir_.path(), settings);
    EXPECT_EQ(handles.open(), Names{}) << "every file is closed";
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

// The record of TIMELOG.BBS replaces the first 71 bytes of TIMELOG.OLD.
TEST_F(InitialiseFilesTest, RecordCopy) {
  struct Case {
    const char* name;
    std::optional<std::string> timelogBbs;
    std::optional<std::string> timelogOld;
    std::string copiedRecord;  // what TIMELOG.OLD holds afterwards
  };
  const std::string long_bbs = Bytes(100, 'a');
  const std::string long_old = Bytes(200, 'A');
  const Case cases[] = {
      {"short log", Bytes(40, 'a'), std::nullopt, Bytes(40, 'a') + std::string(31, '\0')},
      {"long files", long_bbs, long_old, long_bbs.substr(0, 71) + long_old.substr(71)},
      {"no log yet", std::nullopt, std::nullopt, std::string(71, '\0')},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.Write("limits.ctl", "10 30\r\n");
    if (c.timelogBbs) dir.Write("timelog.bbs", *c.timelogBbs);
    if (c.timelogOld) dir.Write("timelog.old", *c.timelogOld);
    FileWork work(*fs_);
    InitialiseWithoutNotes(work, dir.path(), kAnswers);

    EXPECT_EQ(dir.Read("timelog.old"), c.copiedRecord) << c.name;
    EXPECT_EQ(dir.Read("timelog.bbs"), c.timelogBbs.value_or("")) << c.name << ": the log is only read";
  }
}

// LIMITS.CTL is copied line by line, each line ended by CR LF.
TEST_F(InitialiseFilesTest, LimitsCtlCopy) {
  struct Case {
    std::string limitsCtl;
    std::string limitsOld;
  };
  const Case cases[] = {
      {"10 30 100\r\n20 60 200", "10 30 100\r\n20 60 200\r\n"},
      {"\r\n \t\r\n10 30\r\n", "\r\n \t\r\n10 30\r\n"},  // blank lines copied as they are
      {"  ; level, \"time\"  \r\n\r\n5 30\r\n", "  ; level, \"time\"  \r\n\r\n5 30\r\n"},
      {"10 30\r\n20 60\x1a" "30 90\r\n", "10 30\r\n20 60\r\n"},
      {"1\0 2\r\n"s, "1 2\r\n"},
      // LF line ends, alone or mixed, come out as CR LF lines.
      {"10 30\n20 60\n", "10 30\r\n20 60\r\n"},
      {"10 30\r\n20 60\n\n30 90", "10 30\r\n20 60\r\n\r\n30 90\r\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.Write("limits.ctl", c.limitsCtl);
    FileWork work(*fs_);
    InitialiseWithoutNotes(work, dir.path(), kAnswers);

    EXPECT_EQ(dir.Read("limits.old"), c.limitsOld) << c.limitsCtl;
  }
}

// HOURGATE refuses a LIMITS.OLD with no level, or with more lines than a 16-bit count holds:
// setup does not make one; nor from a LIMITS.CTL over its size or with a line beyond the
// longest text. TIMELOG.OLD is already refreshed; LIMITS.OLD and the control file stay as
// they were.
TEST_F(InitialiseFilesTest, RefusedLimitsCtl) {
  std::string most;
  for (int i = 0; i < 32767; ++i) most += "10 30\r\n";
  struct Case {
    std::string name;
    std::string limitsCtl;
    std::string reason;       // none: copied
    uint64_t sparseSize = 0;  // else the file ends in zeros to this size
  };
  const Case cases[] = {
      {"empty", "", "holds no levels"},
      {"blank lines", "\r\n  \t \r\n\t\n", "holds no levels"},
      {"NULs alone", "\0\0\r\n \0\r\n"s, "holds no levels"},
      {"a level after Ctrl-Z", "\r\n\x1a" "10 30\r\n", "holds no levels"},
      {"32 768 lines", most + "\r\n", "more lines than a 16-bit count holds"},
      {"32 767 lines", most, ""},
      {"a comment alone", "\r\n \t;\r\n", "holds no levels"},
      {"lines left as written alone", "; level time\r\n10\r\n20 3O\r\n20 x60\r\n", "holds no levels"},
      {"a time beyond 16 bits", "10 30\r\n\r\n20 32768\r\n", "line 3: 32768 is beyond -32768..32767"},
      {"a crash-zeroed file", std::string(100000, '\0'), "holds no levels"},
      {"a 40,000-byte line", "10 30\r\n" + std::string(40000, 'x') + "\r\n", "line 2 is longer than 32767 bytes"},
      {"one byte over 8 MiB", most + std::string(8 * kMiB + 1 - most.size(), ' '),
       "8388609 bytes is more than 8 MiB"},
      {"a sparse file of 3 GiB", "10 30\r\n", "3221225472 bytes is more than 8 MiB", 3 * 1024 * kMiB},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.Write("limits.ctl", c.limitsCtl);
    if (c.sparseSize != 0) std::filesystem::resize_file(dir / "limits.ctl", c.sparseSize);
    dir.Write("limits.old", "previous\r\n");
    dir.Write("hourgate.ctl", "previous control\r\n");
    dir.Write("timelog.bbs", Bytes(71, 'a'));
    FileWork work(*fs_);
    if (c.reason.empty()) {
      InitialiseWithoutNotes(work, dir.path(), kAnswers);
      EXPECT_EQ(dir.Read("limits.old").size(), c.limitsCtl.size()) << c.name;
      continue;
    }
    try {
      InitialiseWithoutNotes(work, dir.path(), kAnswers);
      ADD_FAILURE() << c.name << ": copied";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.reason(), c.reason) << c.name;
      EXPECT_EQ(failure.path(), ResolveFileName(*fs_, dir / "limits.ctl")) << c.name;  // as found
      EXPECT_EQ(failure.stage(), kReadLimitsCtl) << c.name;
    }
    EXPECT_EQ(dir.Read("limits.old"), "previous\r\n") << c.name;
    EXPECT_EQ(dir.Read("hourgate.ctl"), "previous control\r\n") << c.name;
    EXPECT_EQ(dir.Read("timelog.old"), Bytes(71, 'a')) << c.name;
    EXPECT_EQ(dir.Names(), (Names{"hourgate.ctl", "limits.ctl", "limits.old", "timelog.bbs", "timelog.old"}))
        << c.name;
  }
}

// No HOURGATE.TXT tells which change made LIMITS.CTL, so it is copied; the control file
// starts again whatever it held.
TEST_F(InitialiseFilesTest, SecondSetupWithoutAReport) {
  const std::string rewritten = "10  30 100 200 400 800 1600 \r\n20  44 200 400 800 1600 3200  5\r\n";
  dir_.Write("LIMITS.CTL", rewritten);
  dir_.Write("LIMITS.OLD", "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200 5\r\n");
  dir_.Write("HOURGATE.CTL", " 3 \r\n 4 \r\n 1 \r\n 0 \r\n 6 \r\n 30 \r\n 17 \r\n 1 \r\nextra\r\n");
  dir_.Write("TIMELOG.BBS", Bytes(71, 'a'));
  dir_.Write("TIMELOG.OLD", Bytes(71, 'A'));
  ControlSettings answers = kAnswers;
  answers.lastHour = 9;  // whatever the caller holds, setup starts the state at 0
  answers.periodIndex = 3;
  Initialise(answers);

  EXPECT_EQ(dir_.Read("LIMITS.OLD"), rewritten);
  EXPECT_EQ(dir_.Read("HOURGATE.CTL"), kAnswersControl);
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), Bytes(71, 'a'));
  EXPECT_EQ(dir_.Names(), (Names{"HOURGATE.CTL", "LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD"}));
}

// The files setup creates are named in lower case.
TEST_F(InitialiseFilesTest, LowerCaseNames) {
  dir_.Write("LIMITS.CTL", "10 30\r\n");
  Initialise();
  EXPECT_EQ(dir_.Names(), (Names{"LIMITS.CTL", "hourgate.ctl", "limits.old", "timelog.bbs", "timelog.old"}));
  EXPECT_EQ(dir_.Read("hourgate.ctl"), kAnswersControl);
}

// The failure carries the message of the operation under way.
TEST_F(InitialiseFilesTest, StageOfEachOperation) {
  dir_.Write("limits.ctl", "10 30\r\n20 60\r\n");
  test::FaultyFileSystem faulty(*fs_, [](const std::string& op, const std::string&) { return op == "rename"; });
  FileWork work(faulty);
  try {
    InitialiseWithoutNotes(work, dir_.path(), kAnswers);
    ADD_FAILURE() << "initialised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.stage(), kWriteLimitsOld) << "renaming LIMITS.OLD into place writes it";
    EXPECT_EQ(failure.path(), dir_ / "limits.old");
  }
}

// The failure's own message and file are shown.
TEST(HandleSetupFailureTest, FailureOfAStep) {
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  FileWork work(*fs);
  test::RecordingConsole console;
  EXPECT_EQ(HandleSetupFailure(console, work, Failure(kReadLimitsCtl, "/bbs/ra/Limits.Ctl", "disk gone")), 1);
  EXPECT_EQ(console.transcript(), "ERROR READING LIMITS.CTL\n");
  EXPECT_EQ(console.errors(), "hgsetup: /bbs/ra/Limits.Ctl: disk gone\n");
}

// A replacement that fails before its commit is rolled back.
TEST(HandleSetupFailureTest, FileBeingWritten) {
  test::TempDir dir;
  dir.Write("hourgate.ctl", "previous");
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  test::FaultyFileSystem faulty(*fs, [](const std::string& op, const std::string&) { return op == "rename"; });
  FileWork work(faulty);
  test::RecordingConsole console;
  try {
    TextWriter control = work.Replace(dir / "HOURGATE.CTL", kOpenControl, kWriteControl);
    WriteControlValues(control, kAnswers);
    control.Commit();
    ADD_FAILURE() << "committed";
  } catch (const Failure& failure) {
    EXPECT_EQ(HandleSetupFailure(console, work, failure), 1);
  }
  EXPECT_EQ(console.transcript(), "ERROR WRITING HOURGATES.CTL\n");
  EXPECT_EQ(console.errors(), "hgsetup: " + ResolveFileName(*fs, dir / "hourgate.ctl") + ": injected fault\n")
      << "the file as found, never its temporary";
  EXPECT_EQ(dir.Names(), Names{"hourgate.ctl"});
  EXPECT_EQ(dir.Read("hourgate.ctl"), "previous");
}

}  // namespace
}  // namespace hg::setup
