// Runs the built hourgate as real boards meet it: several nodes at once, a sysop's Ctrl-C,
// FIFOs, an ordinary user's read-only files and directories that cannot be listed, another
// run holding the lock. Real processes and the real clock; every board here acts at any
// hour with a new period, since no clock month is 13 and no clock hour is 99.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/period.h"
#include "tests/support/board_fixture.h"
#include "tests/support/program_run.h"

namespace hg::maintenance {
namespace {

using test::ProgramRun;
using test::ProgramStart;
using test::StartedProgram;
using test::ActivityBytes;
using test::Board;
using test::CrLf;
using test::HasLine;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kLog = ActivityBytes({{3, 7}}, "bbs      ");
const std::string kOldLimits = CrLf({"10 60 100 200 400 800 1600"});
const std::string kNewLimits = CrLf({"10  108 100 200 400 800 1600 "});
const std::string kOldReport = "the previous report\r\n";
const std::string kNothingToDo =
    "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers\n\n"
    "Nothing to do ... This is the same hour as the last change !\n\n";

void WriteBoard(Board& board, int16_t delete_switch) {
  board.WriteControl({.period = 3, .range = 1, .deleteSwitch = delete_switch, .lastMonth = 13, .lastHour = 99});
  board.WriteLimits({"10 60 100 200 400 800 1600"});
  board.Write("TIMELOG.BBS", kLog);
  board.Write("TIMELOG.OLD", ActivityBytes({}, "old      ") + "old tail");
  board.Write("HOURGATE.TXT", kOldReport);
}

ProgramStart Hourgate(const Board& board) { return {HG_HOURGATE_BINARY, {"RA=" + board.dir().path()}, "", {}, {}, {}}; }

// What an acting run shows after its status line: the listing that HOURGATE.TXT holds.
std::string ListingShown(const std::string& output) {
  const size_t start = output.find("\n\n");
  return start == std::string::npos ? "" : output.substr(start + 2);
}

std::string WithCrLf(const std::string& text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); }

// The clock hour of the local time `ahead` from now.
int HourIn(std::chrono::seconds ahead) {
  const std::time_t at = std::time(nullptr) + ahead.count();
  std::tm local{};
  localtime_r(&at, &local);
  return local.tm_hour;
}

// Nodes of one board all run HOURGATE from their start scripts in the same second. Under
// the lock exactly one of them acts; the others find the hour done, and the board ends as
// one run leaves it. A batch that may have met two clock hours (a run rounds its time to
// the second) is tried again.
TEST(ManyNodes, RunsStartedTogether) {
  constexpr int kNodes = 12;
  constexpr int kBatches = 10;
  int batches = 0;
  for (int tries = 0; batches < kBatches && tries < kBatches + 3; ++tries) {
    Board board;
    Board alone;
    WriteBoard(board, 1);
    WriteBoard(alone, 1);
    const int hour = HourIn(std::chrono::seconds(0));
    std::vector<StartedProgram> started;
    for (int node = 0; node < kNodes; ++node) started.push_back(test::StartProgram(Hourgate(board)));
    std::vector<ProgramRun> runs;
    for (StartedProgram& program : started) runs.push_back(test::WaitProgram(program));
    const ProgramRun reference = test::RunProgram(Hourgate(alone));
    if (HourIn(std::chrono::seconds(1)) != hour) continue;
    ++batches;
    SCOPED_TRACE("batch " + std::to_string(batches));

    std::vector<const ProgramRun*> acting;
    for (const ProgramRun& run : runs) {
      EXPECT_EQ(run.status, 0) << run.output;
      if (run.output != kNothingToDo) acting.push_back(&run);
    }
    ASSERT_EQ(acting.size(), 1u);
    const std::string& output = acting.front()->output;
    EXPECT_EQ(output.substr(0, output.find('\n')), kDeleteStatus);
    EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(output)));
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
    // The report file shows the second of its run; everything else is the lone run's.
    test::Snapshot files = board.Files();
    test::Snapshot lone = alone.Files();
    ASSERT_EQ(reference.status, 0);
    EXPECT_EQ(files.at("HOURGATE.TXT").size(), lone.at("HOURGATE.TXT").size());
    files.erase("HOURGATE.TXT");
    lone.erase("HOURGATE.TXT");
    EXPECT_EQ(files, lone);
  }
  EXPECT_EQ(batches, kBatches) << "too many batches met the turn of an hour";
}

Names Temporaries(const Board& board) {
  Names found;
  for (const std::string& name : board.dir().Names()) {
    if (name.size() > 6 && name.substr(name.size() - 6) == ".hgtmp") found.push_back(name);
  }
  return found;
}

bool WaitFor(const Board& board, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!board.Exists(name)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A run signalled while it writes a temporary (every fsync slowed from outside, so that the
// signal lands there) ends by that signal and removes its temporaries; every file it
// replaces is left old or new, never in part.
TEST(Signals, SignalDuringFileWork) {
  struct Case {
    int signal;
    const char* temporary;  // the first of this name in the run
  };
  const Case cases[] = {{SIGINT, ".HOURGATE.CTL.hgtmp"}, {SIGTERM, ".LIMITS.CTL.hgtmp"}, {SIGHUP, ".HOURGATE.TXT.hgtmp"}};
  const std::regex control(R"(( -?[0-9]+ \r\n){8})");
  const std::regex report(R"(HOURGATE\.EXE VER 4 [^]*\r\n  TO: 108\r\n\r\n)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temporary);
    Board board;
    WriteBoard(board, 1);
    const std::string old_control = board.Read("HOURGATE.CTL");
    ProgramStart start = Hourgate(board);
    start.environment.push_back(std::string("LD_PRELOAD=") + HG_SLOW_FSYNC_LIBRARY);
    start.environment.push_back("HG_FSYNC_DELAY_MS=150");
    // The sanitizers' runtime wants to be loaded first; the preloaded library comes first.
    start.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    StartedProgram started = test::StartProgram(start);
    ASSERT_GT(started.process, 0);
    const bool seen = WaitFor(board, c.temporary);
    kill(static_cast<pid_t>(started.process), c.signal);
    const ProgramRun run = test::WaitProgram(started);
    ASSERT_TRUE(seen);
    EXPECT_EQ(run.signal, c.signal) << "status " << run.status << ": " << run.output;
    EXPECT_EQ(Temporaries(board), Names{});
    const std::string limits = board.Read("LIMITS.CTL");
    EXPECT_TRUE(limits == kOldLimits || limits == kNewLimits) << limits;
    const std::string saved = board.Read("HOURGATE.CTL");
    EXPECT_TRUE(saved == old_control || std::regex_match(saved, control)) << saved;
    const std::string listing = board.Read("HOURGATE.TXT");
    EXPECT_TRUE(listing == kOldReport || std::regex_match(listing, report)) << listing;
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
  }
}

// A run killed outright while it replaces LIMITS.CTL (every fsync slowed, so that the kill
// lands there) has passed on what it showed: its report reaches the pipe.
TEST(Signals, KilledOutright) {
  Board board;
  WriteBoard(board, 1);
  ProgramStart start = Hourgate(board);
  start.environment.push_back(std::string("LD_PRELOAD=") + HG_SLOW_FSYNC_LIBRARY);
  start.environment.push_back("HG_FSYNC_DELAY_MS=150");
  start.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  StartedProgram started = test::StartProgram(start);
  ASSERT_GT(started.process, 0);
  const bool seen = WaitFor(board, ".LIMITS.CTL.hgtmp");
  kill(static_cast<pid_t>(started.process), SIGKILL);
  const ProgramRun run = test::WaitProgram(started);
  ASSERT_TRUE(seen);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kDeleteStatus);
  EXPECT_TRUE(HasLine(run.output, "  TO: 108")) << run.output;
}

// A FIFO in the place of any file the run reads, updates or replaces is refused at its
// open, under the stage of that open; the run never waits for a writer or a reader.
TEST(Fifos, FifoInAFilesPlace) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"}, {"HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},     {"TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
                        {"TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},   {"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
                        {"HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);  // TIMELOG.BBS is counted
    fs::remove(board.Path(c.name));
    ASSERT_EQ(mkfifo(board.Path(c.name).c_str(), 0666), 0);
    StartedProgram started = test::StartProgram(Hourgate(board));
    const ProgramRun run = test::WaitProgram(started, std::chrono::seconds(5));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    EXPECT_EQ(fs::status(board.Path(c.name)).type(), fs::file_type::fifo);
  }
}

// An ordinary user's read-only file is refused at its open.
// An ordinary user may not write a read-only file in place, so a run may not replace it.
TEST(ReadOnly, OrdinaryUsersReadOnlyFile) {
  struct Case {
    const char* name;
    const char* message;
  };
  // The roll-over stores the new period first, under the control file's open.
  const Case cases[] = {{"HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"},
                        {"HOURGATE.TXT", "ERROR OPENING HOURGATE.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);
    fs::permissions(board.Path(c.name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = board.Read(c.name);
    ProgramStart start = Hourgate(board);
    test::RunAsOrdinaryUser(start, board.dir().path());
    const ProgramRun run = test::RunProgram(start);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    EXPECT_EQ(board.Read(c.name), before);
    EXPECT_EQ(Temporaries(board), Names{});
  }
}

std::string Lower(std::string name) {
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

// In a directory the user may search but not list, a name is found in capitals or in lower
// case; any other spelling, or a file that is not there to be created, fails its open and
// creates nothing.
TEST(UnlistableDirectory, CapitalsOrLowerCase) {
  struct Case {
    const char* name;
    std::string (*spell)(const std::string& name);
    const char* message;  // none: the run acts
  };
  const Case cases[] = {
      {"capitals", [](const std::string& name) { return name; }, nullptr},
      {"lower case", [](const std::string& name) { return Lower(name); }, nullptr},
      {"Limits.Old", [](const std::string& name) { return name == "LIMITS.OLD" ? std::string("Limits.Old") : name; },
       "ERROR OPENING LIMITS.OLD"},
      {"Hourgate.Ctl",
       [](const std::string& name) { return name == "HOURGATE.CTL" ? std::string("Hourgate.Ctl") : name; },
       "ERROR OPENING HOURGATE.CTL"},
      {"no HOURGATE.TXT", [](const std::string& name) { return name == "HOURGATE.TXT" ? std::string() : name; },
       "ERROR OPENING HOURGATE.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, 0);
    for (const std::string& name : board.dir().Names()) {
      const std::string spelt = c.spell(name);
      if (spelt.empty()) {
        fs::remove(board.Path(name));
      } else if (spelt != name) {
        fs::rename(board.Path(name), board.Path(spelt));
      }
    }
    const Names before = board.dir().Names();
    ProgramStart start = Hourgate(board);
    test::RunAsOrdinaryUser(start, board.dir().path());
    const fs::perms search_but_no_read = fs::perms::owner_write | fs::perms::owner_exec |
                                         fs::perms::group_exec | fs::perms::others_exec;  // 0311
    fs::permissions(board.dir().path(), search_but_no_read);
    const ProgramRun run = test::RunProgram(start);
    fs::permissions(board.dir().path(), fs::perms::owner_all | search_but_no_read);
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
      EXPECT_EQ(board.Read(c.spell("LIMITS.CTL")), kNewLimits);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    }
    EXPECT_EQ(board.dir().Names(), before);
  }
}

// The inode of a file: the same after a run that wrote the file in place.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Runs hourgate as an ordinary user on a board whose directory that user made read-only
// (mode 0555), its files writable, as a sysop's directory is to the board's user.
ProgramRun RunInReadOnlyDirectory(const Board& board) {
  ProgramStart start = Hourgate(board);
  test::RunAsOrdinaryUser(start, board.dir().path());
  fs::permissions(board.dir().path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const ProgramRun run = test::RunProgram(start);
  fs::permissions(board.dir().path(), fs::perms::owner_all, fs::perm_options::add);
  return run;
}

std::string InPlaceNote(const Board& board) {
  return "hourgate: " + board.dir().path() + ": this directory refuses new files; writing in place\n";
}

// In a directory that refuses new files the replaced files are written in place: the run
// acts as anywhere else, says so once, and makes no file; a second run in the same hour
// finds it done and says nothing.
TEST(RefusingDirectory, InPlaceRun) {
  for (int tries = 0; tries < 3; ++tries) {
    Board board;
    WriteBoard(board, 0);
    const Names names = board.dir().Names();
    std::map<std::string, ino_t> inodes;
    for (const std::string& name : names) inodes[name] = InodeOf(board.Path(name));
    const int hour = HourIn(std::chrono::seconds(0));
    const ProgramRun run = RunInReadOnlyDirectory(board);
    const test::Snapshot acted = board.Files();
    const ProgramRun again = RunInReadOnlyDirectory(board);
    if (HourIn(std::chrono::seconds(0)) != hour) continue;
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
    EXPECT_EQ(run.errors, InPlaceNote(board));
    EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
    EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(run.output)));
    EXPECT_EQ(test::LineOf(board.Read("HOURGATE.CTL"), 6), " " + std::to_string(hour) + " ");
    EXPECT_EQ(board.Read("TIMELOG.OLD"), kLog + "old tail");
    EXPECT_EQ(board.dir().Names(), names);
    for (const std::string& name : names) EXPECT_EQ(InodeOf(board.Path(name)), inodes[name]) << name;
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, kNothingToDo);
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(board.Files(), acted);
    return;
  }
  FAIL() << "every try met the turn of an hour";
}

// A file that is not there cannot be made in such a directory: a missing lock file fails
// the run before anything is touched, and says how to mend it; a missing HOURGATE.TXT fails
// its open after the limits and the hour are saved; with the delete switch on, TIMELOG.BBS
// cannot be deleted, after the new period is stored.
TEST(RefusingDirectory, WhatCannotBeMadeOrDeleted) {
  struct Case {
    const char* name;
    const char* missing;
    int16_t delete_switch;
    const char* message;
    const char* file;  // the reason line's
    const char* reason;
    Names changed;  // the files saved before the failure; a file was then written in place
  };
  const Case cases[] = {
      {"no lock file", "HOURGATE.LCK", 0, "ERROR OPENING HOURGATE.CTL", "HOURGATE.LCK",
       "Permission denied; create HOURGATE.LCK once (readable by this user)", {}},
      {"no HOURGATE.TXT", "HOURGATE.TXT", 0, "ERROR OPENING HOURGATE.TXT", "HOURGATE.TXT",
       "No such file or directory", {"HOURGATE.CTL", "LIMITS.CTL", "TIMELOG.OLD"}},
      {"delete switch on", nullptr, 1, "ERROR WRITING TIMELOG.OLD", "TIMELOG.BBS", "Permission denied",
       {"HOURGATE.CTL", "TIMELOG.OLD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, c.delete_switch);
    if (c.missing != nullptr) fs::remove(board.Path(c.missing));
    const test::Snapshot before = board.Files();
    const ProgramRun run = RunInReadOnlyDirectory(board);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.output, c.message)) << run.output;
    const std::string reason = "hourgate: " + board.Path(c.file) + ": " + c.reason + "\n";
    EXPECT_EQ(run.errors, (c.changed.empty() ? "" : InPlaceNote(board)) + reason);
    const test::Snapshot after = board.Files();
    EXPECT_EQ(test::ChangedFiles(before, after), c.changed);
    if (after.at("LIMITS.CTL") != before.at("LIMITS.CTL")) {
      EXPECT_EQ(after.at("LIMITS.CTL"), kNewLimits);
    }
  }
}

// In a sticky directory (mode 1777) whose files belong to another user and are writable by
// all, the rename over a file is refused: the run writes each file in place, so each keeps
// its owner, and leaves no temporary.
TEST(RefusingDirectory, StickyDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give the files to another user";
  constexpr uid_t kOtherUser = 1;
  Board board;
  WriteBoard(board, 0);
  const Names names = board.dir().Names();
  for (const std::string& name : names) {
    ASSERT_EQ(chown(board.Path(name).c_str(), kOtherUser, kOtherUser), 0);
    fs::permissions(board.Path(name), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
  fs::permissions(board.dir().path(), fs::perms::all | fs::perms::sticky_bit);
  ProgramStart start = Hourgate(board);
  start.user = test::kOrdinaryUser;
  start.program = test::ReachableCopy(start.program);
  const ProgramRun run = test::RunProgram(start);
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors, InPlaceNote(board));
  EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
  EXPECT_EQ(board.Read("HOURGATE.TXT"), WithCrLf(ListingShown(run.output)));
  EXPECT_EQ(board.dir().Names(), names);
  for (const std::string& name : names) {
    struct stat info {};
    ASSERT_EQ(stat(board.Path(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser) << name;
  }
}

// A run that finds the lock held waits for it, then goes on as usual.
TEST(BoardLock, HeldLock) {
  Board board;
  WriteBoard(board, 0);
  const int holder = open(board.Path("HOURGATE.LCK").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  StartedProgram started = test::StartProgram(Hourgate(board));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(board.Read("LIMITS.CTL"), kOldLimits) << "a run went on while the lock was held";
  close(holder);
  const ProgramRun run = test::WaitProgram(started);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), kUpdateStatus);
  EXPECT_EQ(board.Read("LIMITS.CTL"), kNewLimits);
}

}  // namespace
}  // namespace hg::maintenance
