// Runs the built hgsetup with its answers on standard input, as a sysop's script does, and
// with a limit on the size of the files it writes standing in for a full disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "setup/command_line.h"
#include "tests/support/program_run.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace hg::setup {
namespace {

using test::ProgramRun;
using Names = std::vector<std::string>;

ProgramRun RunHgsetup(std::optional<std::string> input,
                      std::optional<uint64_t> file_size_limit = std::nullopt) {
  return test::RunProgram({HG_HGSETUP_BINARY, {}, input, file_size_limit, std::nullopt, {}});
}

// The screens when standard output is not a terminal: no clearing, every answer echoed after its prompt.
std::string ScreensUntilDay(const std::string& directory) {
  const std::string option15(15, ' ');
  const std::string option13(13, ' ');
  return "HOURGATE CONFIG VER 2   (c) the HOURGATE developers\n\n"
         "ENTER THE PATH TO RA  (C:\\RA) : " +
         directory +
         "\n"
         "HOURGATE Will Update Its References and Re-start\n"
         "a New Timelog.bbs With the Period You Select.\n\n" +
         option15 + "1 = WEEKLY UPDATES\n" + option15 + "2 = BI-WEEKLY UPDATE\n" + option15 +
         "3 = MONTHLY UPDATE\n"
         "SELECT 1, 2, or 3 : 2\n"
         "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" +
         option13 + "0 = 60 MIN in 10 min steps\n" + option13 + "1 = 48 MIN in 8 min steps\n" + option13 +
         "2 = 36 MIN in 6 min steps\n" + option13 + "3 = 24 MIN in 4 min steps\n" + option13 +
         "4 = 12 MIN in 2 min steps\n"
         "SELECT 0, 1, 2, 3, or 4 : 7\n"
         "ERROR! ... MUST BE 0, 1, 2, 3, 4\n"
         "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" +
         option13 + "0 = 60 MIN in 10 min steps\n" + option13 + "1 = 48 MIN in 8 min steps\n" + option13 +
         "2 = 36 MIN in 6 min steps\n" + option13 + "3 = 24 MIN in 4 min steps\n" + option13 +
         "4 = 12 MIN in 2 min steps\n"
         "SELECT 0, 1, 2, 3, or 4 : 0\n"
         "You May Keep Your Original K-BYTES IN LIMITS.CTL\n"
         "or Automatically Set The Max K-BYTES That Each Sec\n"
         "Levels' Time and Baud Rate will Allow\n" +
         option13 + "0 = Skip Auto K-BYTES\n" + option13 +
         "1 = Adjust K-BYTES Each Logon\n"
         "SELECT 0, or 1 : 1\n"
         "If you Wish a More Realistic Timelog Graph\n"
         "HOURGATE will Delete The Old Timelog.bbs Each Period\n" +
         option13 + "0 = Do Not Delete Timelog.bbs\n" + option13 +
         "1 = YES DELETE! TIMELOG.BBS EACH PERIOD\n"
         "SELECT 0, or 1 :0\n"
         "ENTER TODAYS MONTH 1 - 12 : 3\n"
         "ENTER TODAYS DATE 1 - 31 : ";
}

std::string Answers(const std::string& directory) { return directory + "\n2\n7\n0\n1\n0\n3\n14\n"; }

const std::string kCompletion =
    " *** HOURGATE CONFIG COMPLETE ***\n"
    "\n"
    "Add The Cmd. HOURGATE Just Before ..RA.. \n"
    "Line in Your BBS Batch File. **NOT! ..RA -R..  LINE**\n"
    "\n"
    "PLACE HOURGATE.EXE IN THE RA DIR\n";

const std::string kInputEnded = "HGSETUP: input ended before setup was complete\n";

// Scripted answers set up a board.
TEST(HgsetupBinaryTest, ScriptedAnswers) {
  test::TempDir dir;
  dir.Write("LIMITS.CTL", "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200");
  dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
  const ProgramRun run = RunHgsetup(Answers(dir.path()));

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\n" + kCompletion);
  EXPECT_EQ(dir.Names(), (Names{"LIMITS.CTL", "TIMELOG.BBS", "hourgate.ctl", "hourgate.lck", "limits.old", "timelog.old"}));
  EXPECT_EQ(dir.Read("hourgate.ctl"), " 2 \r\n 0 \r\n 1 \r\n 0 \r\n 3 \r\n 14 \r\n 0 \r\n 0 \r\n");
  EXPECT_EQ(dir.Read("limits.old"), "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n");
  EXPECT_EQ(dir.Read("timelog.old"), std::string(71, '\x01'));
}

// The files setup makes are never writable by others and the lock file is 0660, whatever the
// umask; the files it replaces keep their modes but for setuid and setgid.
TEST(HgsetupBinaryTest, FileModes) {
  struct Case {
    const char* name;
    mode_t umask;
    bool replaced;  // limits.old and hourgate.ctl there, setuid and setgid
    mode_t made;
  };
  const Case cases[] = {{"umask 000", 0, false, 0664}, {"umask 077", 077, false, 0600}, {"replaced", 0, true, 0664}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("LIMITS.CTL", "10 30 100 200 400 800 1600\r\n");
    if (c.replaced) {
      dir.Write("limits.old", "an older copy\r\n");
      dir.Write("hourgate.ctl", " 1 \r\n");
      ASSERT_EQ(chmod((dir / "limits.old").c_str(), 04640), 0);
      ASSERT_EQ(chmod((dir / "hourgate.ctl").c_str(), 06604), 0);
    }
    ProgramRun run;
    {
      const test::ScopedUmask mask(c.umask);
      run = RunHgsetup(Answers(dir.path()));
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(dir.Names(), (Names{"LIMITS.CTL", "hourgate.ctl", "hourgate.lck", "limits.old", "timelog.bbs", "timelog.old"}));
    for (const char* name : {"timelog.bbs", "timelog.old"}) EXPECT_EQ(test::ModeOf(dir / name), c.made) << name;
    EXPECT_EQ(test::ModeOf(dir / "limits.old"), c.replaced ? 0640 : c.made);
    EXPECT_EQ(test::ModeOf(dir / "hourgate.ctl"), c.replaced ? 0604 : c.made);
    EXPECT_EQ(test::ModeOf(dir / "hourgate.lck"), 0660u);
  }
}

// A LIMITS.CTL that HOURGATE would refuse as LIMITS.OLD is refused before any file is
// touched: the board keeps its files as they were.
TEST(HgsetupBinaryTest, RefusedLimitsCtl) {
  struct Case {
    std::string limitsCtl;
    std::string reason;
  };
  std::string too_many;
  for (int i = 0; i < 32768; ++i) too_many += "10 30\n";
  const Case cases[] = {{"", "holds no levels"},
                        {"\r\n\t \r\n", "holds no levels"},
                        {"; levels\r\n\r\n", "holds no levels"},
                        {"10 30\r\n20 90\r\n30 40000\r\n", "line 3: 40000 is beyond -32768..32767"},
                        {too_many, "more lines than a 16-bit count holds"}};
  for (const Case& c : cases) {
    test::TempDir dir;
    dir.Write("LIMITS.CTL", c.limitsCtl);
    dir.Write("LIMITS.OLD", "10 30\r\n");
    dir.Write("HOURGATE.CTL", "previous\r\n");
    dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
    const ProgramRun run = RunHgsetup(Answers(dir.path()));
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\nERROR READING LIMITS.CTL\n") << c.reason;
    EXPECT_EQ(run.errors, "hgsetup: " + dir.path() + "LIMITS.CTL: " + c.reason + "\n");
    EXPECT_EQ(dir.Read("LIMITS.OLD"), "10 30\r\n");
    EXPECT_EQ(dir.Read("HOURGATE.CTL"), "previous\r\n");
    EXPECT_EQ(dir.Names(), (Names{"HOURGATE.CTL", "LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS"})) << "nothing made";
  }
}

// Each line that HOURGATE will leave as written is noted, but a comment; the copy is made.
TEST(HgsetupBinaryTest, LinesHourgateLeavesAsWritten) {
  test::TempDir dir;
  const std::string limits_ctl = "; levels\r\n10 30\r\n20 3O\r\n30\r\n";
  dir.Write("LIMITS.CTL", limits_ctl);
  dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
  const ProgramRun run = RunHgsetup(Answers(dir.path()));
  EXPECT_EQ(run.status, 0);
  const std::string at = "hgsetup: " + dir.path() + "LIMITS.CTL: ";
  EXPECT_EQ(run.errors, at + "line 3: time \"3O\" is not a whole number; HOURGATE will leave the line as written\n" +
                            at + "line 4: no time word; HOURGATE will leave the line as written\n");
  EXPECT_EQ(dir.Read("limits.old"), limits_ctl);
}

// Setting a board up again after hourgate has acted keeps the pristine copy; of a LIMITS.CTL
// that the sysop changed, even by one byte, the changed line is copied and the rest taken
// back.
TEST(HgsetupBinaryTest, SettingUpAgain) {
  const std::string limits_old = "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n";
  for (const bool changed : {false, true}) {
    test::TempDir dir;
    dir.Write("LIMITS.OLD", limits_old);
    dir.Write("LIMITS.CTL", limits_old);
    // Monthly, range 1, a month no clock has and an hour no clock has: the run acts, and with
    // no calls at all adds 48 minutes.
    dir.Write("HOURGATE.CTL", " 3 \r\n 1 \r\n 0 \r\n 0 \r\n 13 \r\n 1 \r\n 99 \r\n 0 \r\n");
    dir.Write("TIMELOG.BBS", std::string(71, '\0'));
    const ProgramRun hourgate =
        test::RunProgram({HG_HOURGATE_BINARY, {"RA=" + dir.path()}, "", std::nullopt, std::nullopt, {}});
    ASSERT_EQ(hourgate.status, 0) << hourgate.output;
    std::string limits_ctl = dir.Read("LIMITS.CTL");
    ASSERT_EQ(limits_ctl, "10  78 100 200 400 800 1600 \r\n20  108 200 400 800 1600 3200 \r\n");
    if (changed) {
      limits_ctl[5] = '9';
      dir.Write("LIMITS.CTL", limits_ctl);
    }
    const ProgramRun run = RunHgsetup(Answers(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\n" + kCompletion);
    const std::string note = changed ? "1 line taken back from limits.old; line 1 copied as edited"
                                     : "HOURGATE's last rewrite of limits.old; limits.old kept";
    EXPECT_EQ(run.errors, "hgsetup: " + dir.path() + "LIMITS.CTL: " + note + "\n");
    EXPECT_EQ(dir.Read("LIMITS.OLD"),
              changed ? "10  79 100 200 400 800 1600 \r\n20 60 200 400 800 1600 3200\r\n" : limits_old);
    EXPECT_EQ(dir.Read("HOURGATE.CTL"), " 2 \r\n 0 \r\n 1 \r\n 0 \r\n 3 \r\n 14 \r\n 0 \r\n 0 \r\n");
  }
}

// Help and version end at once, without the dialogue.
TEST(HgsetupBinaryTest, HelpAndVersion) {
  std::string usage;
  for (std::string_view line : hg::setup::kSetupUsage) usage += std::string(line) + "\n";
  usage += hg::ManualLine("hgsetup") + "\n";
  const std::string version = hg::VersionLine("hgsetup") + "\n" + std::string(hg::kLicenceLine) + "\n";
  test::TempDir dir;
  dir.Write("LIMITS.CTL", "10 30\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> input;
    std::string output;
  };
  const Case cases[] = {
      {{"--help"}, std::nullopt, usage},
      {{"-h"}, Answers(dir.path()), usage},
      {{"--version"}, std::nullopt, version},
      {{"--version", "--help"}, Answers(dir.path()), version},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        test::RunProgram({HG_HGSETUP_BINARY, {}, c.input, std::nullopt, std::nullopt, c.arguments});
    EXPECT_EQ(run.status, 0) << c.arguments[0];
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
    EXPECT_EQ(dir.Names(), Names{"LIMITS.CTL"}) << c.arguments[0];
  }
}

// An unfinished setup ends with status 1 and leaves the folder as it was.
TEST(HgsetupBinaryTest, UnfinishedSetup) {
  struct Case {
    const char* name;
    bool withLimitsCtl;
    bool allAnswers;
    std::string ending;  // what follows the day prompt
    std::string reason;  // after "hgsetup: "
    Names names;
  };
  const Case cases[] = {
      {"input ends", true, false, "\nHGSETUP: input ended before setup was complete\n",
       "standard input: ended before setup was complete", {"LIMITS.CTL"}},
      {"no LIMITS.CTL", false, true, "14\nERROR OPENING LIMITS.CTL\n", "limits.ctl: No such file or directory", {}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    if (c.withLimitsCtl) dir.Write("LIMITS.CTL", "10 30\r\n");
    std::string input = Answers(dir.path());
    if (!c.allAnswers) input.erase(input.size() - 3);  // without the day
    const ProgramRun run = RunHgsetup(input);

    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + c.ending) << c.name;
    const std::string in_folder = c.withLimitsCtl ? "" : dir.path();
    EXPECT_EQ(run.errors, "hgsetup: " + in_folder + c.reason + "\n") << c.name;
    EXPECT_EQ(dir.Names(), c.names) << c.name;
  }
}

// The prompts of a dialogue given Answers, in the order shown: the refused range is asked
// again.
const char* const kPrompts[] = {
    "ENTER THE PATH TO RA  (C:\\RA) : ", "SELECT 1, 2, or 3 : ",       "SELECT 0, 1, 2, 3, or 4 : ",
    "SELECT 0, 1, 2, 3, or 4 : ",        "SELECT 0, or 1 : ",          "SELECT 0, or 1 :",
    "ENTER TODAYS MONTH 1 - 12 : ",      "ENTER TODAYS DATE 1 - 31 : "};

// The screens of a dialogue given Answers, up to and including prompt `count`.
std::string ScreensUntilPrompt(const std::string& directory, size_t count) {
  const std::string screens = ScreensUntilDay(directory);
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) end = screens.find(kPrompts[i], end) + std::string(kPrompts[i]).size();
  return screens.substr(0, end);
}

// Input that ends at a prompt, or standard input closed, stops the dialogue there with one
// line and status 1; no file is touched. (Input ending at the day prompt is the case above.)
TEST(HgsetupBinaryTest, InputEndingAtAPrompt) {
  test::TempDir dir;
  dir.Write("LIMITS.CTL", "10 30\r\n");
  const std::string answers = Answers(dir.path());
  struct Case {
    std::string name;
    std::optional<std::string> input;
    std::string output;
  };
  std::vector<Case> cases = {
      {"closed input", std::nullopt, ScreensUntilPrompt(dir.path(), 1) + "\n" + kInputEnded},
      {"refused answer, then the end", dir.path() + "\n1,2\n",
       ScreensUntilPrompt(dir.path(), 2) + "1,2\n\nRedo from start\n" + kPrompts[1] + "\n" + kInputEnded},
  };
  size_t given = 0;
  for (size_t prompt = 1; prompt < std::size(kPrompts); ++prompt) {
    cases.push_back({"input ends at prompt " + std::to_string(prompt), answers.substr(0, given),
                     ScreensUntilPrompt(dir.path(), prompt) + "\n" + kInputEnded});
    given = answers.find('\n', given) + 1;
  }
  for (const Case& c : cases) {
    const ProgramRun run = RunHgsetup(c.input);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(dir.Names(), Names{"LIMITS.CTL"}) << c.name;
  }
}

// Under a file-size limit each file setup writes is old or new, never a part, except the
// record that TIMELOG.OLD takes in place: a write the limit cuts short leaves what fitted.
// The record comes first and is longer than the control file, so the limit never reaches
// the control file.
TEST(HgsetupFullDisk, FileSizeLimit) {
  const std::string limits =
      "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n30 90 300 600 1200 2400 4800\r\n";
  const std::string record(71, '\x01');
  const std::string old_record = std::string(80, 'o');
  const std::string old_limits = "the previous copy\r\n";
  const std::string old_control = " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\n 4 \r\n 13 \r\n 2 \r\n";
  const std::string new_control = " 2 \r\n 0 \r\n 1 \r\n 0 \r\n 3 \r\n 14 \r\n 0 \r\n 0 \r\n";
  struct Case {
    uint64_t limit;
    std::string message;  // none: setup completes
    size_t recordBytes;   // of the new record in timelog.old
    bool limitsCopied;
  };
  const Case cases[] = {
      {0, "ERROR WRITING TIMELOG.OLD", 0, false},
      {70, "ERROR WRITING TIMELOG.OLD", 70, false},
      {71, "ERROR WRITING LIMITS.OLD", 71, false},
      {limits.size() - 1, "ERROR WRITING LIMITS.OLD", 71, false},
      {limits.size(), "", 71, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("file size limit " + std::to_string(c.limit));
    test::TempDir dir;
    dir.Write("LIMITS.CTL", limits);
    dir.Write("TIMELOG.BBS", record);
    dir.Write("timelog.old", old_record);
    dir.Write("limits.old", old_limits);
    dir.Write("hourgate.ctl", old_control);
    const ProgramRun run = RunHgsetup(Answers(dir.path()), c.limit);

    const bool completes = c.message.empty();
    EXPECT_EQ(run.status, completes ? 0 : 1);
    EXPECT_EQ(run.output,
              ScreensUntilDay(dir.path()) + "14\n" + (completes ? kCompletion : c.message + "\n"));
    EXPECT_EQ(dir.Names(), (Names{"LIMITS.CTL", "TIMELOG.BBS", "hourgate.ctl", "hourgate.lck", "limits.old", "timelog.old"}));
    EXPECT_EQ(dir.Read("timelog.old"), record.substr(0, c.recordBytes) + old_record.substr(c.recordBytes));
    EXPECT_EQ(dir.Read("limits.old"), c.limitsCopied ? limits : old_limits);
    EXPECT_EQ(dir.Read("hourgate.ctl"), completes ? new_control : old_control);
  }
}

// An ordinary user may not write a read-only file in place, so setup may not replace it: it
// fails at the file's open, and the record copied into timelog.old before it stays copied.
TEST(HgsetupBinaryTest, OrdinaryUsersReadOnlyFile) {
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {{"limits.old", "ERROR OPENING LIMITS.OLD"}, {"hourgate.ctl", "ERROR OPENING HOURGATE.CTL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("LIMITS.CTL", "10 30\r\n");
    dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
    dir.Write("limits.old", "the previous copy\r\n");
    dir.Write("hourgate.ctl", " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\n 4 \r\n 13 \r\n 2 \r\n");
    const std::string before = dir.Read(c.name);
    std::filesystem::permissions(dir / c.name, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
    test::ProgramStart start{HG_HGSETUP_BINARY, {}, Answers(dir.path()), std::nullopt, std::nullopt, {}};
    test::RunAsOrdinaryUser(start, dir.path());
    const ProgramRun run = test::RunProgram(start);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\n" + c.message + "\n");
    EXPECT_EQ(dir.Read(c.name), before);
    EXPECT_EQ(dir.Names(), (Names{"LIMITS.CTL", "TIMELOG.BBS", "hourgate.ctl", "hourgate.lck", "limits.old", "timelog.old"}));
  }
}

// A directory its owner made read-only (mode 0555), the board's files in it writable: setup
// writes limits.old and hourgate.ctl in place and says so once, and makes no file; a missing
// lock file fails it before any file is touched, saying how to mend it.
TEST(HgsetupBinaryTest, DirectoryRefusingNewFiles) {
  struct Case {
    const char* name;
    bool lock_file;
  };
  const Case cases[] = {{"every file there", true}, {"no lock file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("LIMITS.CTL", "10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n");
    dir.Write("TIMELOG.BBS", std::string(71, '\x01'));
    dir.Write("timelog.old", std::string(80, 'o'));
    dir.Write("limits.old", "a previous copy, longer than the new one, of limits that were there before\r\n");
    dir.Write("hourgate.ctl", " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 3 \r\n 4 \r\n 13 \r\n 2 \r\n");
    if (c.lock_file) dir.Write("hourgate.lck", "");
    const Names names = dir.Names();
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : names) before.emplace_back(name, dir.Read(name));
    test::ProgramStart start{HG_HGSETUP_BINARY, {}, Answers(dir.path()), std::nullopt, std::nullopt, {}};
    test::RunAsOrdinaryUser(start, dir.path());
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const ProgramRun run = test::RunProgram(start);
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(dir.Names(), names);
    if (c.lock_file) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\n" + kCompletion);
      EXPECT_EQ(run.errors, "hgsetup: " + dir.path() + ": this directory refuses new files; writing in place\n");
      EXPECT_EQ(dir.Read("timelog.old"), std::string(71, '\x01') + "ooooooooo");
      EXPECT_EQ(dir.Read("limits.old"), dir.Read("LIMITS.CTL"));
      EXPECT_EQ(dir.Read("hourgate.ctl"), " 2 \r\n 0 \r\n 1 \r\n 0 \r\n 3 \r\n 14 \r\n 0 \r\n 0 \r\n");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output, ScreensUntilDay(dir.path()) + "14\nERROR OPENING TIMELOG.BBS\n");
      EXPECT_EQ(run.errors, "hgsetup: " + (dir / "hourgate.lck") +
                                ": Permission denied; create hourgate.lck once (readable by this user)\n");
      for (const auto& [name, bytes] : before) EXPECT_EQ(dir.Read(name), bytes) << name;
    }
  }
}

}  // namespace
}  // namespace hg::setup
