// Hostile files and settings in the RA directory: each run ends with the message of a stage
// or as a correct run, never with a crash, a hang, a partial file or a temporary file left
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "maintenance/run_driver.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/recording_console.h"

namespace hg::maintenance {
namespace {

using testing::ActivityBytes;
using testing::At;
using testing::Board;
using testing::ControlBytes;
using testing::CrLf;
using testing::DueRun;
using testing::RunResult;
using Names = std::vector<std::string>;

const LocalTime kAt = At(5, 14, 14, 5, 9);
const Names kBoardNames = {"HOURGATE.CTL", "LIMITS.CTL", "LIMITS.OLD", "TIMELOG.BBS", "TIMELOG.OLD"};

// A board due for an acting run: 10 calls at hour 14 in the snapshot, 20 in the log, so 10
// since the snapshot over 14 days, an average of 0 and a change of +48.
void PrepareBoard(const Board& board) {
  board.WriteControl(DueRun());
  board.WriteLimits({"10 60"});
  board.Write("TIMELOG.OLD", ActivityBytes({{14, 10}}));
  board.Write("TIMELOG.BBS", ActivityBytes({{14, 20}}));
}

// The console of a run that stops at its first output line with a stage message.
std::string Stopped(const std::string& message) { return kClear + message + "\n"; }

struct ControlCase {
  std::string name;
  std::string bytes;
  std::string message;  // none: the run acts
};

TEST(HostileControlFile, EndsWithTheReadMessageOrActsOnWhatItReads) {
  const std::string values = ControlBytes(DueRun());
  const std::string megabyte(1 << 20, ' ');
  const ControlCase cases[] = {
      {"byte 26 first", "\x1a" + values, "ERROR READING HOURGATE.CTL"},
      {"eight values of 32768", CrLf(std::vector<std::string>(8, "32768")), "ERROR READING HOURGATE.CTL"},
      {"1 MB of blanks", megabyte, "ERROR READING HOURGATE.CTL"},
      {"a number of 1 MB digits", std::string(1 << 20, '9') + "\r\n" + values, "ERROR READING HOURGATE.CTL"},
      {"1 MB of zeros and nothing after", std::string(1 << 20, '0') + "\r\n", "ERROR READING HOURGATE.CTL"},
      {"1 MB after the eight values", values + megabyte + "32768\r\n", ""},
  };
  for (const ControlCase& c : cases) {
    Board board;
    PrepareBoard(board);
    board.Write("HOURGATE.CTL", c.bytes);
    const testing::Snapshot before = board.Files();
    RecordingFileSystem recording(board.fs());
    const RunResult run = board.Run(recording, kAt);
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << c.name;
      EXPECT_EQ(testing::LineOf(board.Read("HOURGATE.CTL"), 6), " 14 ") << c.name;
      const auto reads = std::count(recording.operations().begin(), recording.operations().end(),
                                    "read " + board.Path("HOURGATE.CTL"));
      EXPECT_EQ(reads, 1) << c.name << ": what follows the eighth value is not read through";
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.console, Stopped(c.message)) << c.name;
      EXPECT_EQ(board.Files(), before) << c.name;
    }
  }
}

TEST(HostileControlFile, LineFeedEndingsReadAsTheirLines) {
  // The same board with the control file as written and with its CR LF turned into LF:
  // both runs read the same values and leave the same files, written with CR LF.
  Board written;
  PrepareBoard(written);
  const RunResult expected = written.Run(kAt);
  ASSERT_EQ(expected.status, 0);
  Board edited;
  PrepareBoard(edited);
  std::string values = ControlBytes(DueRun());
  values.erase(std::remove(values.begin(), values.end(), '\r'), values.end());
  edited.Write("HOURGATE.CTL", values);
  const RunResult run = edited.Run(kAt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(edited.Files(), written.Files());
  EXPECT_EQ(edited.Read("HOURGATE.CTL"), " 1 \r\n 1 \r\n 0 \r\n 0 \r\n 5 \r\n 14 \r\n 14 \r\n 2 \r\n");
}

// What any run leaves: the status of a normal end over a whole listing, or of a stage
// message on the last line; the board's files and no others; and each file the run
// replaces either as it was or, after a normal end, whole.
void ExpectCleanEnd(const Board& board, const testing::Snapshot& before, const RunResult& run) {
  static const std::vector<std::string> kMessages = {
      "ERROR OPENING HOURGATE.CTL", "ERROR READING HOURGATE.CTL", "ERROR OPENING LIMITS.OLD",
      "ERROR READING LIMITS.OLD",   "ERROR OPENING TIMELOG.OLD",  "ERROR READING TIMELOG.OLD",
      "ERROR OPENING TIMELOG.BBS",  "ERROR READING TIMELOG.BBS",  "ERROR WRITING TIMELOG.OLD",
      "ERROR OPENING LIMITS.CTL",   "ERROR WRITING LIMITS.CTL",   "ERROR WRITING HOURGATE.CTL",
      "ERROR OPENING HOURGATE.TXT", "ERROR WRITING HOURGATE.TXT"};
  const testing::Snapshot after = board.Files();
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(before.contains(name) || name == "HOURGATE.TXT") << name;
  }
  const bool nothing_to_do = run.console.find("Nothing to do") != std::string::npos;
  if (run.status == 0 && !nothing_to_do) {
    EXPECT_NE(run.console.find("FROM:"), std::string::npos) << run.console;
    static const std::regex kControl("((-| )[0-9]+ \r\n){8}");
    EXPECT_TRUE(std::regex_match(after.at("HOURGATE.CTL"), kControl)) << after.at("HOURGATE.CTL");
    EXPECT_EQ(std::count(after.at("LIMITS.CTL").begin(), after.at("LIMITS.CTL").end(), '\n'), 1);
    EXPECT_EQ(after.at("HOURGATE.TXT").substr(0, kBanner.size()), kBanner);
    return;
  }
  if (run.status == 0) {
    EXPECT_EQ(after, before);
    return;
  }
  ASSERT_EQ(run.status, 1) << run.console;
  const bool ends_with_message =
      std::any_of(kMessages.begin(), kMessages.end(), [&](const std::string& message) {
        const std::string line = message + "\n";
        const size_t at = run.console.size() - std::min(run.console.size(), line.size());
        return run.console.substr(at) == line &&
               (run.console.substr(0, at) == kClear || (at > 0 && run.console[at - 1] == '\n'));
      });
  EXPECT_TRUE(ends_with_message) << run.console;
  for (const char* name : {"LIMITS.CTL", "HOURGATE.CTL"}) EXPECT_EQ(after.at(name), before.at(name)) << name;
  EXPECT_FALSE(after.contains("HOURGATE.TXT"));
}

// Random bytes, and random texts of the characters that numbers and fields are made of, as
// the control file. Most stop at the read; those that read as eight values run with them.
TEST(HostileControlFile, RandomBytesEndCleanly) {
  std::mt19937 random(20240514);
  const std::string number_characters = "0123456789 ,\r\n-+.E&H%#!";
  std::map<int, int> statuses;
  for (int sample = 0; sample < 60; ++sample) {
    const bool any_bytes = sample % 2 == 0;
    std::string bytes(random() % 301, '\0');
    for (char& c : bytes) {
      c = any_bytes ? static_cast<char>(random()) : number_characters[random() % number_characters.size()];
    }
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Board board;
    PrepareBoard(board);
    board.Write("HOURGATE.CTL", bytes);
    const testing::Snapshot before = board.Files();
    const RunResult run = board.Run(kAt);
    ExpectCleanEnd(board, before, run);
    ++statuses[run.status];
  }
  EXPECT_GT(statuses[0], 0) << "some random control files read as eight values";
  EXPECT_GT(statuses[1], 0);
}

TEST(HostileLimitsOld, OddLinesAreRebuiltLikeAnyOther) {
  // No calls: the change is +48.
  struct Case {
    std::string name;
    std::string bytes;
    std::string limits_ctl;
  };
  const std::string megabyte(1 << 20, 'x');
  const Case cases[] = {
      {"blanks, tabs and NULs around a level", "      \r\n\t\t\t\r\n" + std::string(3, '\0') + "\r\n10 60\r\n",
       CrLf({"", "", "", "10  108      "})},
      {"NULs inside words",
       std::string("1\0"
                   "0 6\0"
                   "0\r\n",
                   9),
       CrLf({"10  108      "})},
      {"a single line of 1 MB", "10 60 " + megabyte, CrLf({"10  108 " + megabyte + "     "})},
  };
  for (const Case& c : cases) {
    Board board;
    board.WriteControl({.period = 1, .range = 1, .deleteSwitch = 1, .lastMonth = 5, .lastHour = 13});
    board.Write("TIMELOG.OLD", ActivityBytes({}));
    board.Write("LIMITS.OLD", c.bytes);
    EXPECT_EQ(board.Run(kAt).status, 0) << c.name;
    EXPECT_EQ(board.Read("LIMITS.CTL"), c.limits_ctl) << c.name;
  }
}

TEST(HostileLimitsOld, TimeWordOf1MbDigitsFailsTheRead) {
  Board board;
  PrepareBoard(board);
  board.Write("LIMITS.OLD", "10 " + std::string(1 << 20, '9') + "\r\n");
  const testing::Snapshot before = board.Files();
  const RunResult run = board.Run(kAt);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, kClear + "Standard Hourly Maintenence\nERROR READING LIMITS.OLD\n");
  EXPECT_EQ(board.Files(), before);
}

// Short and long activity logs at a new period, both files of the same size: the counts
// that a file does not hold read as 0 and the roll-over copies 71 bytes, zeros where the
// log ends, over the start of the snapshot, which keeps any bytes beyond.
TEST(HostileActivityLog, ShortAndLongLogsRollOver) {
  // At hour 23 on the 14th: 84 calls in the log's last count, 6 a day, no change; none
  // when the log ends before that count, and the whole range, +48.
  const std::string log = ActivityBytes({{23, 84}}, "bbs      ") + "b";
  const std::string snapshot = ActivityBytes({}, "old      ") + "o";
  struct Case {
    size_t size;
    std::string to;
  };
  const Case cases[] = {{0, " 108"}, {1, " 108"}, {70, " 60"}, {71, " 60"}, {72, " 60"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    Board board;
    board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 13, .periodIndex = 1});
    board.WriteLimits({"10 60"});
    board.Write("TIMELOG.BBS", log.substr(0, c.size));
    board.Write("TIMELOG.OLD", snapshot.substr(0, c.size));
    const RunResult run = board.Run(At(5, 14, 23));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(testing::LineOf(board.Read("HOURGATE.TXT"), 7), "  TO:" + c.to);
    std::string rolled = log.substr(0, std::min<size_t>(c.size, 71));
    rolled.resize(71, '\0');
    EXPECT_EQ(board.Read("TIMELOG.OLD"), rolled + snapshot.substr(71, c.size > 71 ? c.size - 71 : 0));
    EXPECT_EQ(board.Read("TIMELOG.BBS"), log.substr(0, c.size));
  }
}

// Records each read asked of the file system, by file name.
class ReadRecorder : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;

  struct Request {
    uint64_t offset;
    size_t size;
  };
  std::map<std::string, std::vector<Request>> reads;

  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    const IoStatus status = FileSystemWrapper::Open(path, access, mode, handle);
    if (status.ok()) names_[handle] = std::filesystem::path(path).filename().string();
    return status;
  }
  IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size, size_t& got) override {
    reads[names_[handle]].push_back({offset, size});
    return FileSystemWrapper::Read(handle, offset, buffer, size, got);
  }

 private:
  std::map<FileHandle, std::string> names_;
};

std::string FirstBytes(const std::string& path, size_t count) {
  std::string bytes(count, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

TEST(HostileActivityLog, OnlyTheFirst71BytesOfA100MbLogAreRead) {
  constexpr uintmax_t k100Mb = 100u << 20;
  Board board;
  board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastHour = 13, .periodIndex = 1});
  board.WriteLimits({"10 60"});
  const std::string log = ActivityBytes({{14, 84}}, "bbs      ");
  board.Write("TIMELOG.BBS", log);
  board.Write("TIMELOG.OLD", ActivityBytes({}, "old      "));
  for (const char* name : {"TIMELOG.BBS", "TIMELOG.OLD"})
    std::filesystem::resize_file(board.Path(name), k100Mb);

  ReadRecorder recorder(board.fs());
  const RunResult run = board.Run(recorder, kAt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testing::LineOf(board.Read("HOURGATE.TXT"), 7), "  TO: 60");  // 84 calls in 14 days
  for (const char* name : {"TIMELOG.BBS", "TIMELOG.OLD"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(recorder.reads[name].empty());
    for (const ReadRecorder::Request& read : recorder.reads[name]) {
      EXPECT_EQ(read.offset, 0u);
      EXPECT_EQ(read.size, 71u);
    }
    EXPECT_EQ(std::filesystem::file_size(board.Path(name)), k100Mb);
  }
  EXPECT_EQ(FirstBytes(board.Path("TIMELOG.OLD"), 72), log + '\0');
}

TEST(HostileRaDirectory, FileOrTrailingBlankFailsTheFirstOpenAndCreatesNothing) {
  Board board;
  board.Write("ra-file", "not a directory");
  std::filesystem::create_directory(board.Path("ra"));
  PrepareBoard(board);
  for (const char* name : {"HOURGATE.CTL", "LIMITS.OLD", "LIMITS.CTL", "TIMELOG.OLD", "TIMELOG.BBS"}) {
    std::filesystem::rename(board.Path(name), std::filesystem::path(board.Path("ra")) / name);
  }
  struct Case {
    std::string name;
    std::string ra;
  };
  // The value is taken exactly: a trailing blank names another directory.
  const Case cases[] = {{"a file", board.Path("ra-file")}, {"trailing blank", board.Path("ra ")}};
  for (const Case& c : cases) {
    const RunResult run = board.Run(testing::EnvironmentWith("RA", c.ra), {}, kAt);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.console, Stopped("ERROR OPENING HOURGATE.CTL")) << c.name;
    EXPECT_EQ(board.dir().Names(), (Names{"HOURGATE.LCK", "ra", "ra-file"})) << c.name;
    EXPECT_EQ(board.Read("ra-file"), "not a directory") << c.name;
  }
  const RunResult run = board.Run(testing::EnvironmentWith("RA", board.Path("ra")), {}, kAt);
  EXPECT_EQ(run.status, 0) << "the same board without the blank acts";
}

}  // namespace
}  // namespace hg::maintenance
