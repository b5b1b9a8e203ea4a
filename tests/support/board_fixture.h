// An RA directory in a fresh temporary directory, prepared as the setup
// program leaves it, and whole maintenance runs over it in-process with a fixed clock, a
// recording console and, where a test asks, a file system that fails chosen operations.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/board_identity.h"
#include "common/clock.h"
#include "common/control_file.h"
#include "common/environment.h"
#include "common/file_system.h"
#include "tests/support/map_environment.h"
#include "tests/support/temp_dir.h"

namespace hg::test {

// An environment holding only `name` with `value`.
MapEnvironment EnvironmentWith(const std::string& name, const std::string& value);

// A clock reading of the year 2024.
LocalTime At(int month, int day, int hour, int minute = 0, int second = 0, int hundredths = 0);

// The lines, each ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines);

// A control file holding these values, one printed integer a line.
std::string ControlBytes(const ControlSettings& settings);

// A 71-byte activity record: `date` in its date field, the given counts by hour (their low 16
// bits, so -1 is 65 535), 0 elsewhere.
std::string ActivityBytes(const std::map<int, int>& counts,
                          std::string_view date = "01-01-24 ");

// Weekly, range 1, last acting run at 13:00 on May 13th: a run at 14:00 on May 14th, in the
// second week, is due and begins no new period.
ControlSettings DueRun();

// The same with the second week due next, so that the run at 14:00 on May 14th rolls over.
ControlSettings DueNewPeriod(int16_t delete_switch = 0);

// Monthly, range 1, last acting run in month 13 at hour 99, which no clock gives: a run at
// any real time is due and begins a new period.
ControlSettings DueAtAnyHour(int16_t delete_switch = 0);

// The names and bytes of every file in a directory.
using Snapshot = std::map<std::string, std::string>;

struct RunResult {
  int status = -1;
  std::string console;
  std::string errors;  // the lines for standard error
};

class Board {
 public:
  Board();

  const TempDir& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  bool Exists(const std::string& name) const { return dir_.Exists(name); }
  Snapshot Files() const;
  // The temporaries of replaced files left in the directory: the names ending ".hgtmp".
  std::vector<std::string> Temporaries() const;
  FileSystem& fs() { return *fs_; }

  void WriteControl(const ControlSettings& settings) const;
  // LIMITS.OLD with these lines, and a LIMITS.CTL of the same lines, as setup leaves them.
  void WriteLimits(const std::vector<std::string>& lines) const;

  // A run with RA naming this directory.
  RunResult Run(const LocalTime& at);
  RunResult Run(const std::vector<LocalTime>& readings);
  RunResult Run(FileSystem& fs, const LocalTime& at);
  // A run that works as `identity` decides.
  RunResult Run(FileSystem& fs, Identity& identity, const LocalTime& at);
  // A run with this environment and these lines typed at the console.
  RunResult Run(const Environment& environment, const std::vector<std::string>& typed,
                const LocalTime& at);

 private:
  RunResult RunOver(FileSystem& fs, Identity& identity, const Environment& environment,
                    const std::vector<std::string>& typed, const std::vector<LocalTime>& readings);

  TempDir dir_;
  std::unique_ptr<FileSystem> fs_;
};

// The TIMELOG.BBS of WriteBoard: 20 calls at hour 14.
std::string BoardLog();

// A board as a run at 14:00 finds it: these settings, one line of limits, the log of
// BoardLog, a snapshot without calls and a previous report.
void WriteBoard(Board& board, const ControlSettings& settings);

// Whether the output holds this line whole.
bool HasLine(const std::string& output, const std::string& line);

// Names of the files that differ between two snapshots, those added or removed included.
std::vector<std::string> ChangedFiles(const Snapshot& before, const Snapshot& after);

// What the console shows of an acting run after start-up: the status line and the report.
std::string ReportTranscript(std::string_view status_line, std::string_view average_line,
                             std::string_view range_line, std::string_view from_text,
                             std::string_view to_text);

// The HOURGATE.TXT of an acting run.
std::string ReportFile(std::string_view average_line, std::string_view range_line,
                       std::string_view from_text, std::string_view to_text);

// The name with its ASCII letters in lower case, as a sysop may have spelt a board file.
std::string LowerCase(std::string name);

// The line of a text file at `index` (from 0), its CR LF dropped.
std::string LineOf(const std::string& bytes, size_t index);

}  // namespace hg::test
