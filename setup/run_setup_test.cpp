#include "setup/run_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/held_lock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_dir.h"

namespace hg::setup {
namespace {

using Names = std::vector<std::string>;

// The screens of a dialogue answered 1, 2, 0, 1, 12, up to the day prompt.
std::string ScreensUntilDay(const std::string& typedDirectory) {
  const std::string option15(15, ' ');
  const std::string option13(13, ' ');
  // Each screen begins with a clear, and each answer is echoed after its prompt. The text stops
  // right after the day prompt without a newline, so a test can append "25\n" for a given day or
  // "\n" for input that ended there.
  return test::kClear + "HOURGATE CONFIG VER 2   (c) the HOURGATE developers\n\n" + test::kClear +
         "ENTER THE PATH TO RA  (C:\\RA) : " + typedDirectory + "\n" + test::kClear +
         "HOURGATE Will Update Its References and Re-start\n"
         "a New Timelog.bbs With the Period You Select.\n\n" +
         option15 + "1 = WEEKLY UPDATES\n" + option15 + "2 = BI-WEEKLY UPDATE\n" + option15 +
         "3 = MONTHLY UPDATE\n"
         "SELECT 1, 2, or 3 : 1\n" +
         test::kClear + "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" + option13 +
         "0 = 60 MIN in 10 min steps\n" + option13 + "1 = 48 MIN in 8 min steps\n" + option13 +
         "2 = 36 MIN in 6 min steps\n" + option13 + "3 = 24 MIN in 4 min steps\n" + option13 +
         "4 = 12 MIN in 2 min steps\n"
         "SELECT 0, 1, 2, 3, or 4 : 2\n" +
         test::kClear +
         "You May Keep Your Original K-BYTES IN LIMITS.CTL\n"
         "or Automatically Set The Max K-BYTES That Each Sec\n"
         "Levels' Time and Baud Rate will Allow\n" +
         option13 + "0 = Skip Auto K-BYTES\n" + option13 +
         "1 = Adjust K-BYTES Each Logon\n"
         "SELECT 0, or 1 : 0\n" +
         test::kClear +
         "If you Wish a More Realistic Timelog Graph\n"
         "HOURGATE will Delete The Old Timelog.bbs Each Period\n" +
         option13 + "0 = Do Not Delete Timelog.bbs\n" + option13 +
         "1 = YES DELETE! TIMELOG.BBS EACH PERIOD\n"
         "SELECT 0, or 1 :1\n" +
         test::kClear + "ENTER TODAYS MONTH 1 - 12 : 12\n" + test::kClear + "ENTER TODAYS DATE 1 - 31 : ";
}

const std::string kCompletion = test::kClear +
                                " *** HOURGATE CONFIG COMPLETE ***\n"
                                "\n"
                                "Add The Cmd. HOURGATE Just Before ..RA.. \n"
                                "Line in Your BBS Batch File. **NOT! ..RA -R..  LINE**\n"
                                "\n"
                                "PLACE HOURGATE.EXE IN THE RA DIR\n";

// The first six values are the answers after the path, in the order asked: 1, 2, 0, 1, 12, 25. The
// two closing zeros answer no prompt; they replace the 13 and 2 of the previous control file.
const std::string kNewControl = " 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 0 \r\n";

// Makes 71 bytes that all differ, so a copy that is shifted, cut short or repeated can't compare
// equal.
std::string Record(char first) {
  std::string record;
  // From 'A', which is 65, the last byte is 65 + 70 = 135. The run therefore leaves ASCII, and
  // only a byte-for-byte copy matches.
  for (int i = 0; i < 71; ++i) record += static_cast<char>(first + i);
  return record;
}

// Lets one lower-case name in a table match a path in either spelling, since the board's files are
// in capitals and the lock file is not.
std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char above 127 may become.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// RA's files and those of an earlier setup and maintenance run, in the names RA and
// HOURGATE give them.
const std::string kTimelogBbs = Record('A') + "more of RA's log";
const std::string kLimitsCtl = "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n";
// Longer than one 71-byte record, so the "kept" tail shows whether the file was written in place
// or truncated.
const std::string kPreviousTimelogOld = std::string(71, 'o') + "kept";
// The first 71 bytes come from the log and the last 4 stay from the old file: 75 bytes before and
// after.
const std::string kRefreshedTimelogOld = kTimelogBbs.substr(0, 71) + "kept";
const std::string kPreviousLimitsOld = "10 45\r\n";
const std::string kPreviousControl = " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\n 4 \r\n 13 \r\n 2 \r\n";
// In byte order, capitals before small letters. The lists are compared as a whole, so a name added
// to one must go in its sorted place.
const Names kBoardNames = {"HOURGATE.CTL", "LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD"};
// Setup leaves its lock file, spelt as it spells the files it creates.
const Names kSetUpNames = {"HOURGATE.CTL", "LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD", "hourgate.lck"};

// Writes no lock file, so a test can tell from the directory listing whether setup got as far as
// creating one.
void WriteBoard(const test::TempDir& dir) {
  dir.Write("TIMELOG.BBS", kTimelogBbs);
  dir.Write("LIMITS.CTL", kLimitsCtl);
  dir.Write("TIMELOG.OLD", kPreviousTimelogOld);
  dir.Write("LIMITS.OLD", kPreviousLimitsOld);
  dir.Write("HOURGATE.CTL", kPreviousControl);
}

// The RA directory as typed: without its trailing separator, which setup appends.
std::string TypedDirectory(const test::TempDir& dir) {
  const std::string path = dir.path();
  return path.substr(0, path.size() - 1);
}

// One answer for each prompt, in the order asked: path, period, range, K-bytes, delete, month,
// day. The range is valid at once, so no prompt is repeated.
std::vector<std::string> Answers(const std::string& typedDirectory) {
  return {typedDirectory, "1", "2", "0", "1", "12", "25"};
}

// Returns setup's exit status. The console belongs to the caller, who reads the transcript from it
// afterwards; the other doubles last only for this call.
int RunSetupWith(FileSystem& fs, test::RecordingConsole& console) {
  test::FixedClock clock(LocalTime{});
  test::MapEnvironment environment;
  test::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  return RunSetup(host);
}

// GoogleTest builds a new fixture for each test, so changes one test makes to the board never
// reach another.
class RunSetupTest : public ::testing::Test {
 protected:
  RunSetupTest() { WriteBoard(dir_); }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
};

// A complete setup ends on the completion screen.
TEST_F(RunSetupTest, CompleteSetup) {
  test::RecordingConsole console(Answers(TypedDirectory(dir_)));

  EXPECT_EQ(RunSetupWith(*fs_, console), 0);
  EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(dir_)) + "25\n" + kCompletion);
  // The files already there keep their capitals, and no second copy in small letters appears
  // beside them; only the lock file is new.
  EXPECT_EQ(dir_.Names(), kSetUpNames);
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), kRefreshedTimelogOld);
  EXPECT_EQ(dir_.Read("LIMITS.OLD"), kLimitsCtl);
  EXPECT_EQ(dir_.Read("HOURGATE.CTL"), kNewControl);
  EXPECT_EQ(dir_.Read("TIMELOG.BBS"), kTimelogBbs);
}

// A console that writes each error line into the transcript too, to show where it comes.
class InterleavingConsole : public test::RecordingConsole {
 public:
  using RecordingConsole::RecordingConsole;

 protected:
  void EmitErrorLine(std::string_view line) override {
    RecordingConsole::EmitErrorLine(line);
    Emit("[stderr] " + std::string(line) + "\n");
  }
};

// The completion screen clears the screen: setup's notes come after it.
TEST_F(RunSetupTest, NotesAfterCompletion) {
  const std::string limits_ctl_path = dir_.path() + "LIMITS.CTL";
  struct Case {
    std::string limitsOld;
    std::string note;
  };
  const Case cases[] = {
      {kLimitsCtl, "HOURGATE's last rewrite of limits.old; limits.old kept"},
      {"10 30 100 200 400 800 1600\r\n", "1 line taken back from limits.old; line 2 copied as edited"},
  };
  for (const Case& c : cases) {
    dir_.Write("LIMITS.OLD", c.limitsOld);
    dir_.Write("HOURGATE.TXT", "banner\r\n\r\naverage\r\n\r\nNo Change to Limits.ctl Using Range 36 \r\n");
    InterleavingConsole console(Answers(TypedDirectory(dir_)));

    EXPECT_EQ(RunSetupWith(*fs_, console), 0);
    EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(dir_)) + "25\n" + kCompletion +
                                        "[stderr] hgsetup: " + limits_ctl_path + ": " + c.note + "\n");
    EXPECT_EQ(dir_.Read("LIMITS.OLD"), kLimitsCtl) << "kept, or its line and LIMITS.CTL's second";
  }
}

// The dialogue, as the console shows it, is passed on before the lock is taken and before
// every later step that makes a change durable, so that a setup killed in one shows it.
TEST_F(RunSetupTest, ConsoleFlushed) {
  test::RecordingConsole console(Answers(TypedDirectory(dir_)));
  // The condition is true while the transcript holds characters not yet flushed. The watch
  // evaluates it at durable steps, and the empty list expected below means none of them found
  // output waiting.
  test::DurableStepWatch watch(*fs_, [&console] { return console.flushed() != console.transcript().size(); });
  EXPECT_EQ(RunSetupWith(watch, console), 0);
  EXPECT_EQ(watch.metUnflushed(), Names{});
}

// Each failing operation ends with its message and leaves later files unchanged. LIMITS.CTL
// is read whole before the lock is taken: a failure there leaves every file as it was.
TEST(RunSetupFailureTest, EachFailingOperation) {
  struct Row {
    const char* operation;  // the start of the failing operation's name
    const char* file;       // the file it fails on, in lower case
    const char* message;
    bool locked;            // the lock file was made
    bool recordCopied;
    bool limitsCopied;
  };
  const Row rows[] = {
      {"open", "limits.ctl", "ERROR OPENING LIMITS.CTL", false, false, false},
      {"read", "limits.ctl", "ERROR READING LIMITS.CTL", false, false, false},
      {"close", "limits.ctl", "ERROR READING LIMITS.CTL", false, false, false},
      {"open", "timelog.bbs", "ERROR OPENING TIMELOG.BBS", true, false, false},
      {"open", "timelog.old", "ERROR OPENING TIMELOG.OLD", true, false, false},
      {"read", "timelog.bbs", "ERROR READING TIMELOG.BBS", true, false, false},
      {"write", "timelog.old", "ERROR WRITING TIMELOG.OLD", true, false, false},
      {"close", "timelog.old", "ERROR WRITING TIMELOG.OLD", true, true, false},
      {"open", "limits.old", "ERROR OPENING LIMITS.OLD", true, true, false},
      {"write", "limits.old", "ERROR WRITING LIMITS.OLD", true, true, false},
      {"sync", "limits.old", "ERROR WRITING LIMITS.OLD", true, true, false},
      {"rename", "limits.old", "ERROR WRITING LIMITS.OLD", true, true, false},
      {"open", "hourgate.ctl", "ERROR OPENING HOURGATE.CTL", true, true, true},
      {"write", "hourgate.ctl", "ERROR WRITING HOURGATES.CTL", true, true, true},
      {"rename", "hourgate.ctl", "ERROR WRITING HOURGATES.CTL", true, true, true},
  };
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (const Row& row : rows) {
    const std::string label = std::string(row.operation) + " " + row.file;
    test::TempDir dir;
    WriteBoard(dir);
    const std::string operation = row.operation;
    const std::string file = row.file;
    test::FaultyFileSystem faulty(*fs, [&](const std::string& op, const std::string& path) {
      return op.rfind(operation, 0) == 0 && Lower(path).find(file) != std::string::npos;
    });
    test::RecordingConsole console(Answers(TypedDirectory(dir)));

    EXPECT_EQ(RunSetupWith(faulty, console), 1) << label;
    EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(dir)) + "25\n" + row.message + "\n")
        << label;
    EXPECT_EQ(dir.Names(), row.locked ? kSetUpNames : kBoardNames) << label << ": no temporary file is left behind";
    EXPECT_EQ(dir.Read("TIMELOG.OLD"), row.recordCopied ? kRefreshedTimelogOld : kPreviousTimelogOld)
        << label;
    EXPECT_EQ(dir.Read("LIMITS.OLD"), row.limitsCopied ? kLimitsCtl : kPreviousLimitsOld) << label;
    EXPECT_EQ(dir.Read("HOURGATE.CTL"), kPreviousControl) << label;
    EXPECT_EQ(dir.Read("TIMELOG.BBS"), kTimelogBbs) << label;
  }
}

// A folder without LIMITS.CTL is left exactly as it was: the board's other files, or nothing.
TEST_F(RunSetupTest, FolderWithoutLimitsCtl) {
  std::filesystem::remove(dir_ / "LIMITS.CTL");
  test::TempDir empty;
  const Names board_names = {"HOURGATE.CTL", "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD"};
  for (const test::TempDir* folder : {&dir_, &empty}) {
    test::RecordingConsole console(Answers(TypedDirectory(*folder)));

    EXPECT_EQ(RunSetupWith(*fs_, console), 1);
    EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(*folder)) + "25\nERROR OPENING LIMITS.CTL\n");
    EXPECT_TRUE(console.errors().starts_with("hgsetup: " + (*folder / "limits.ctl") + ": ")) << console.errors();
  }
  EXPECT_EQ(empty.Names(), Names{});
  EXPECT_EQ(dir_.Names(), board_names);
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), kPreviousTimelogOld);
  EXPECT_EQ(dir_.Read("LIMITS.OLD"), kPreviousLimitsOld);
  EXPECT_EQ(dir_.Read("HOURGATE.CTL"), kPreviousControl);
}

// Rewrites LIMITS.CTL when its first read closes, as a sysop's editor might between the
// check and the copy.
class LimitsCtlChangedAfterCheck : public FileSystemWrapper {
 public:
  LimitsCtlChangedAfterCheck(FileSystem& target, const test::TempDir& dir, std::string bytes)
      : FileSystemWrapper(target), dir_(dir), bytes_(std::move(bytes)) {}

 protected:
  std::string Intercept(const std::string& operation, const std::string& path) override {
    if (!changed_ && operation == "close" && path.ends_with("LIMITS.CTL")) {
      dir_.Write("LIMITS.CTL", bytes_);
      changed_ = true;
    }
    return "";
  }

 private:
  const test::TempDir& dir_;
  std::string bytes_;
  bool changed_ = false;
};

// The copy reads LIMITS.CTL again with the same checks: one that now fails them fails the
// read with LIMITS.OLD and the control file as they were; one that passes them is copied.
TEST_F(RunSetupTest, LimitsCtlChangedAfterCheck) {
  struct Case {
    std::string limitsCtl;
    std::string reason;  // none: copied
  };
  const Case cases[] = {{"", "holds no levels"}, {"\r\n \t\r\n", "holds no levels"}, {"30 90\r\n", ""}};
  for (const Case& c : cases) {
    test::TempDir dir;
    WriteBoard(dir);
    LimitsCtlChangedAfterCheck changing(*fs_, dir, c.limitsCtl);
    test::RecordingConsole console(Answers(TypedDirectory(dir)));

    const int status = RunSetupWith(changing, console);
    EXPECT_EQ(dir.Read("TIMELOG.OLD"), kRefreshedTimelogOld) << "the record is copied before the limits";
    if (c.reason.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(dir.Read("LIMITS.OLD"), c.limitsCtl);
      EXPECT_EQ(dir.Read("HOURGATE.CTL"), kNewControl);
      continue;
    }
    EXPECT_EQ(status, 1) << c.reason;
    EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(dir)) + "25\nERROR READING LIMITS.CTL\n");
    EXPECT_EQ(console.errors(), "hgsetup: " + dir.path() + "LIMITS.CTL: " + c.reason + "\n");
    EXPECT_EQ(dir.Read("LIMITS.OLD"), kPreviousLimitsOld);
    EXPECT_EQ(dir.Read("HOURGATE.CTL"), kPreviousControl);
  }
}

// A missing RA directory fails at the first open, naming the directory, and creates nothing.
TEST_F(RunSetupTest, MissingRaDirectory) {
  const std::string missing = dir_ / "missing";
  test::RecordingConsole console(Answers(missing));

  EXPECT_EQ(RunSetupWith(*fs_, console), 1);
  EXPECT_EQ(console.transcript(), ScreensUntilDay(missing) + "25\nERROR OPENING TIMELOG.BBS\n");
  const std::string named = "hgsetup: " + missing + platform::kDirectorySeparator + ": ";
  EXPECT_TRUE(console.errors().starts_with(named)) << console.errors();
  if (platform::kDirectorySeparator == '/') {
    EXPECT_EQ(console.errors(), named + "No such file or directory\n");
  }
  EXPECT_EQ(dir_.Names(), kBoardNames);
}

// Terminal codes in a typed directory's name: the screen shows the answer as typed, the
// reason on standard error shows them as \xNN.
TEST_F(RunSetupTest, DirectoryNameShownEscapedInTheReason) {
  const std::string missing = dir_ / "\x1b]2;PWNED\a";
  test::RecordingConsole console(Answers(missing));

  EXPECT_EQ(RunSetupWith(*fs_, console), 1);
  EXPECT_EQ(console.transcript(), ScreensUntilDay(missing) + "25\nERROR OPENING TIMELOG.BBS\n");
  EXPECT_EQ(console.errors().find_first_of("\x1b\a"), std::string::npos) << console.errors();
  EXPECT_TRUE(console.errors().starts_with("hgsetup: " + (dir_ / "\\x1B]2;PWNED\\x07") +
                                           platform::kDirectorySeparator + ": "))
      << console.errors();
}

// An RA directory that is a file or ends in a blank fails at the first open, naming it.
TEST_F(RunSetupTest, FileOrTrailingBlank) {
  dir_.Write("ra-file", "not a directory");
  struct Case {
    std::string typed;  // the answer
    std::string named;  // the directory the reason names
  };
  // A quoted answer keeps its trailing blank, which then names another directory.
  const Case cases[] = {
      {dir_ / "ra-file", dir_ / "ra-file"},
      {"\"" + TypedDirectory(dir_) + " \"", TypedDirectory(dir_) + " "},
  };
  for (const Case& c : cases) {
    const std::string& directory = c.typed;
    test::RecordingConsole console(Answers(directory));

    EXPECT_EQ(RunSetupWith(*fs_, console), 1) << directory;
    EXPECT_EQ(console.transcript(), ScreensUntilDay(directory) + "25\nERROR OPENING TIMELOG.BBS\n") << directory;
    EXPECT_TRUE(console.errors().starts_with("hgsetup: " + c.named + platform::kDirectorySeparator + ": "))
        << console.errors();
    Names names = kBoardNames;
    names.push_back("ra-file");
    EXPECT_EQ(dir_.Names(), names) << directory;
    EXPECT_EQ(dir_.Read("ra-file"), "not a directory");
  }
}

// Ended input ends with one line and touches no file.
TEST_F(RunSetupTest, EndedInput) {
  const std::string ended = "HGSETUP: input ended before setup was complete\n";
  std::vector<std::string> untilDay = Answers(TypedDirectory(dir_));
  // Without the day the input runs out at the last prompt; the empty script in the first case runs
  // out at the first one.
  untilDay.pop_back();
  struct Case {
    std::vector<std::string> typed;
    std::string transcript;
  };
  const Case cases[] = {
      {{},
       test::kClear + "HOURGATE CONFIG VER 2   (c) the HOURGATE developers\n\n" + test::kClear +
           "ENTER THE PATH TO RA  (C:\\RA) : \n" + ended},
      {untilDay, ScreensUntilDay(TypedDirectory(dir_)) + "\n" + ended},
  };
  for (const Case& c : cases) {
    test::RecordingFileSystem recording(*fs_);
    test::RecordingConsole console(c.typed);

    EXPECT_EQ(RunSetupWith(recording, console), 1);
    EXPECT_EQ(console.transcript(), c.transcript);
    // An empty list means that not even the lock file is looked for until every answer has been
    // given.
    EXPECT_EQ(recording.operations(), Names{});
  }
}

// A lock held by another run ends setup after the dialogue, touching no file.
TEST_F(RunSetupTest, LockHeldByAnotherRun) {
  test::LockHeldElsewhere held(*fs_);
  test::RecordingConsole console(Answers(TypedDirectory(dir_)));

  EXPECT_EQ(RunSetupWith(held, console), 1);
  EXPECT_EQ(console.transcript(), ScreensUntilDay(TypedDirectory(dir_)) + "25\nHGSETUP: another run holds HOURGATE.LCK\n");
  const std::string lock = dir_.path() + "hourgate.lck";
  const std::string limits = dir_.path() + "LIMITS.CTL";
  // LIMITS.CTL is read whole first. Neither spelling of the missing lock file is there, so
  // the directory is listed before it is made.
  EXPECT_EQ(test::WithoutRepeats(held.operations()),
            (Names{"kind " + limits, "open-read " + limits, "size " + limits, "read " + limits, "close " + limits,
                   "kind " + dir_.path() + "HOURGATE.LCK", "kind " + lock, "list " + dir_.path(), "open-update " + lock,
                   "close " + lock}));
  EXPECT_EQ(console.errors(), "hgsetup: " + lock + ": held by another run; waiting up to 30 s\n" +
                                  "hgsetup: " + lock + ": held by another run for 30 seconds\n");
  EXPECT_EQ(dir_.Read("TIMELOG.OLD"), kPreviousTimelogOld);
  EXPECT_EQ(dir_.Read("LIMITS.OLD"), kPreviousLimitsOld);
  EXPECT_EQ(dir_.Read("HOURGATE.CTL"), kPreviousControl);
}

}  // namespace
}  // namespace hg::setup
