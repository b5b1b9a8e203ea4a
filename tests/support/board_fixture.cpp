/*
 * Builds the exact bytes of a board's files, runs maintenance over them in-process, and builds the
 * text that a test expects on the console and in the report. A test writes its files first, calls
 * Run, then compares Files() or the console text with what it expected. The Run overloads fill in
 * what a test leaves out and end in RunOver, which makes a new console and clock for each run. The
 * directory lasts as long as its Board, so a second run finds the files that the first one left.
 */
#include "tests/support/board_fixture.h"

#include <cctype>
#include <filesystem>
#include <memory>

#include "common/console.h"
#include "common/host.h"
#include "common/number_text.h"
#include "common/platform.h"
#include "maintenance/run_driver.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::test {

MapEnvironment EnvironmentWith(const std::string& name, const std::string& value) {
  return MapEnvironment(std::map<std::string, std::string>{{name, value}});
}

LocalTime At(int month, int day, int hour, int minute, int second, int hundredths) {
  return LocalTime{2024, month, day, hour, minute, second, hundredths};
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// No line carries a label, so a value is known only by its place among the eight lines: this order
// is the file's format.
std::string ControlBytes(const ControlSettings& settings) {
  return CrLf({FormatPrinted(settings.period), FormatPrinted(settings.range),
               FormatPrinted(settings.kbyteSwitch), FormatPrinted(settings.deleteSwitch),
               FormatPrinted(settings.lastMonth), FormatPrinted(settings.lastDay),
               FormatPrinted(settings.lastHour), FormatPrinted(settings.periodIndex)});
}

std::string ActivityBytes(const std::map<int, int>& counts, std::string_view date) {
  std::string record(71, '\0');
  // Replacing as many bytes as the date has keeps the record at 71. The counts start at byte 9, so
  // a longer date would reach into hour 0; a shorter one leaves zero bytes behind it.
  record.replace(0, date.size(), date);
  for (const auto& [hour, count] : counts) {
    const auto bits = static_cast<uint16_t>(count);
    // Hour h takes bytes 9 + 2h and 10 + 2h, low byte first: 20 calls at hour 14 put 20 in byte 37
    // and 0 in byte 38. Hour 30 ends at byte 70, the last of the record, so the hours given must
    // lie in 0 to 30.
    record[static_cast<size_t>(9 + 2 * hour)] = static_cast<char>(bits & 0xFF);
    record[static_cast<size_t>(10 + 2 * hour)] = static_cast<char>(bits >> 8);
  }
  return record;
}

ControlSettings DueRun() {
  return {.period = 1, .range = 1, .lastMonth = 5, .lastDay = 13, .lastHour = 13, .periodIndex = 0};
}

// Day 14 lies in the second week, index 1.
ControlSettings DueNewPeriod(int16_t delete_switch) {
  ControlSettings settings = DueRun();
  settings.deleteSwitch = delete_switch;
  settings.periodIndex = 1;
  return settings;
}

ControlSettings DueAtAnyHour(int16_t delete_switch) {
  return {.period = 3, .range = 1, .deleteSwitch = delete_switch, .lastMonth = 13, .lastHour = 99};
}

// Every board that setup or a run has worked on holds its lock file.
Board::Board() : fs_(platform::MakeRealFileSystem()) { Write("HOURGATE.LCK", ""); }

Snapshot Board::Files() const {
  Snapshot files;
  for (const std::string& name : dir_.Names()) {
    std::error_code not_followed;  // a link loop, say
    // With an error code the lookup gives false instead of throwing, so an entry that cannot be
    // resolved is left out, as a directory is. A link to a regular file is followed and kept under
    // the link's own name.
    if (std::filesystem::is_regular_file(dir_ / name, not_followed)) files[name] = dir_.Read(name);
  }
  return files;
}

std::vector<std::string> Board::Temporaries() const {
  std::vector<std::string> temporaries;
  for (const std::string& name : dir_.Names()) {
    if (name.ends_with(".hgtmp")) temporaries.push_back(name);
  }
  return temporaries;
}

void Board::WriteControl(const ControlSettings& settings) const {
  Write("HOURGATE.CTL", ControlBytes(settings));
}

void Board::WriteLimits(const std::vector<std::string>& lines) const {
  Write("LIMITS.OLD", CrLf(lines));
  Write("LIMITS.CTL", CrLf(lines));
}

// The vector type is spelt out because a bare {at} would pick this same overload again and recurse
// without end.
RunResult Board::Run(const LocalTime& at) { return Run(std::vector<LocalTime>{at}); }

RunResult Board::Run(const std::vector<LocalTime>& readings) {
  const MapEnvironment environment = EnvironmentWith("RA", dir_.path());
  RecordingIdentity identity;
  return RunOver(*fs_, identity, environment, {}, readings);
}

RunResult Board::Run(FileSystem& fs, const LocalTime& at) {
  // This identity ends with the call; a test that wants to look at it afterwards passes its own to
  // the overload below.
  RecordingIdentity identity;
  return Run(fs, identity, at);
}

RunResult Board::Run(FileSystem& fs, Identity& identity, const LocalTime& at) {
  const MapEnvironment environment = EnvironmentWith("RA", dir_.path());
  return RunOver(fs, identity, environment, {}, {at});
}

// RA is not added here: the run sees just the variables in `environment`, so a test that wants
// this directory found through RA must put it there.
RunResult Board::Run(const Environment& environment, const std::vector<std::string>& typed,
                     const LocalTime& at) {
  RecordingIdentity identity;
  return RunOver(*fs_, identity, environment, typed, {at});
}

RunResult Board::RunOver(FileSystem& fs, Identity& identity, const Environment& environment,
                         const std::vector<std::string>& typed,
                         const std::vector<LocalTime>& readings) {
  RecordingConsole console(typed);
  FixedClock clock(readings);
  Host host{fs, console, clock, environment, identity};
  const int status = maintenance::RunMaintenance(host);
  return RunResult{status, console.transcript(), console.errors()};
}

// The padding brings the text to nine bytes, the whole date field. With "bbs" here and "old" in
// TIMELOG.OLD, the first bytes of a file show which of the two records it holds after a run.
std::string BoardLog() { return ActivityBytes({{14, 20}}, "bbs      "); }

void WriteBoard(Board& board, const ControlSettings& settings) {
  board.WriteControl(settings);
  board.WriteLimits({"10 60 100 200 400 800 1600"});
  board.Write("TIMELOG.BBS", BoardLog());
  board.Write("TIMELOG.OLD", ActivityBytes({}, "old      "));
  board.Write("HOURGATE.TXT", "the previous report\r\n");
}

bool HasLine(const std::string& output, const std::string& line) {
  return output.find(line + "\n") != std::string::npos;
}

// Changed and removed names come first, in name order, then the added ones. If B is removed, C
// changed and A added, the result is B, C, A, so an expected list must follow that order.
std::vector<std::string> ChangedFiles(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : before) {
    const auto found = after.find(name);
    if (found == after.end() || found->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) changed.push_back(name);
  }
  return changed;
}

// Console lines end in a bare newline, while those of ReportFile end in CR LF. Nothing is put
// between "FROM:" or "  TO:" and its text, so the caller supplies any space there.
std::string ReportTranscript(std::string_view status_line, std::string_view average_line,
                             std::string_view range_line, std::string_view from_text,
                             std::string_view to_text) {
  std::string text(status_line);
  text += "\n\n";
  text += maintenance::kBanner;
  text += "\n\n";
  text += average_line;
  text += "\n\n";
  text += range_line;
  text += "\n\nFROM:";
  text += from_text;
  text += "\n  TO:";
  text += to_text;
  text += "\n\n";
  return text;
}

std::string ReportFile(std::string_view average_line, std::string_view range_line,
                       std::string_view from_text, std::string_view to_text) {
  return CrLf({std::string(maintenance::kBanner), "", std::string(average_line), "", std::string(range_line), "",
               "FROM:" + std::string(from_text), "  TO:" + std::string(to_text), ""});
}

std::string LowerCase(std::string name) {
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 may
  // be; hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The text must hold at least `index` line ends. In "a\r\nbc\r\n", index 1 moves start to 3, the
// next CR LF is at 5, and the two bytes between are "bc". A last line without CR LF is returned to
// its end.
std::string LineOf(const std::string& bytes, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) start = bytes.find("\r\n", start) + 2;
  return bytes.substr(start, bytes.find("\r\n", start) - start);
}

}  // namespace hg::test
