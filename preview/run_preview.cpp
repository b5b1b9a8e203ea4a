#include "preview/run_preview.h"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/board_identity.h"
#include "common/board_paths.h"
#include "common/environment.h"
#include "common/exit_status.h"
#include "common/failure_report.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "common/program_info.h"
#include "common/shown_text.h"
#include "maintenance/run_clock.h"
#include "preview/board_files.h"
#include "preview/csv_table.h"
#include "preview/forecast.h"
#include "preview/listing.h"
#include "preview/options.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

using maintenance::RunClock;

// The longest each month can be, February 29 included.
constexpr std::array<int16_t, 12> kLongestMonths = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct PreviewDate {
  int16_t month = 1;
  int16_t day = 1;
};

// A line of hgview's on the error console: notes and reasons carry the board's bytes.
void ShowError(Console& errors, std::string_view text) {
  WriteLine(errors, {ShownText(Cat({"hgview: ", text}))});
}

int UsageFault(Console& errors, const std::string& what) {
  ShowError(errors, what);
  WriteLine(errors, {"Try 'hgview --help' for more information."});
  return kExitUsage;
}

int FileFault(Console& errors, const std::string& path, const std::string& reason) {
  ShowError(errors, Cat({path, ": ", reason}));
  return kExitFailure;
}

// --dir, else the RA environment variable, ended with a directory separator.
std::optional<std::string> DirectoryOf(const PreviewOptions& options,
                                       const Environment& environment) {
  std::string directory = options.directory ? *options.directory : RaVariable(environment);
  if (directory.empty()) return std::nullopt;
  return EndedAsDirectory(std::move(directory));
}

// The day asked for, each part not given taken from today.
PreviewDate DateOf(const PreviewOptions& options, const RunClock& now) {
  return PreviewDate{options.month.value_or(now.month), options.day.value_or(now.day)};
}

bool IsCalendarDay(const PreviewDate& date) {
  return date.day <= kLongestMonths[static_cast<size_t>(date.month - 1)];
}

// The day's table or the levels table, on the screen or as CSV. Notes that the screen
// shows under the settings go to the error console beside CSV, which is data alone.
void ShowTable(const PreviewOptions& options, Host& host, Console& errors, const PreviewView& view,
               const NextRun& next) {
  if (options.csv) {
    for (const std::string& name : view.board.missingLogs) {
      ShowError(errors, MissingLogNote(name));
    }
  }
  if (options.levels) {
    const LevelTimes times = ForecastLevelTimes(view.board, view.day);
    if (options.csv) return WriteLevelsCsv(host.console, view, next, times);
    return ShowLevelsTable(host.console, view, next, times);
  }
  if (options.csv) return WriteDayCsv(host.console, view.day, next);
  ShowDayTable(host.console, view, next);
}

void ShowNotes(Console& errors, std::vector<std::string>& notes) {
  for (const std::string& note : notes) ShowError(errors, note);
  notes.clear();
}

int ShowForecast(const PreviewOptions& options, Host& host, Console& errors, const BoardFiles& board,
                 const std::string& directory, const PreviewDate& date, const RunClock& now);

int ShowPreview(const PreviewOptions& options, Host& host, Console& errors, FileWork& work,
                const std::string& directory, const PreviewDate& date, const RunClock& now,
                std::vector<std::string>& notes) {
  // The board is read as a run would read it: as the directory's owner when root starts it.
  if (const std::optional<Refusal> refusal = EnterBoard(host, work, directory, "hgview")) {
    return FileFault(errors, refusal->subject, refusal->reason);
  }
  BoardFiles board = ReadBoardFiles(work, directory, notes);
  ShowNotes(errors, notes);
  // The forecast works from the control file's values.
  if (About(board.paths.control, [&] { return BeginsNewPeriod(board, date.month, date.day); })) {
    ReadCurrentLog(work, board);
  }
  return About(board.paths.control, [&] { return ShowForecast(options, host, errors, board, directory, date, now); });
}

int ShowForecast(const PreviewOptions& options, Host& host, Console& errors, const BoardFiles& board,
                 const std::string& directory, const PreviewDate& date, const RunClock& now) {
  // Today's runs come from the hour marked as next, another day's from hour 0.
  const NextRun next{now.month == date.month && now.day == date.day,
                     NextActingHour(board.settings, now, date.month, date.day)};
  const DayForecast day = ForecastDay(board, date.month, date.day, next.today ? next.hour : std::optional<int16_t>(0));
  const PreviewView view{directory, board, day};
  if (!options.hour) {
    ShowTable(options, host, errors, view, next);
    return kExitSuccess;
  }
  const HourForecast& hour = day.hours[static_cast<size_t>(*options.hour)];
  if (hour.sameHour) {
    ShowSameHour(host.console, view, hour.hour);
    return kExitSuccess;
  }
  ShowHourListing(host.console, view, hour.hour, ForecastLimits(board, hour.usage.change));
  return kExitSuccess;
}

}  // namespace

int RunPreview(const std::vector<std::string>& arguments, Host& host, Console& errors) {
  const ParsedOptions parsed = ParseOptions(arguments, platform::IsNativeHelpSwitch("/?"));
  if (!parsed.error.empty()) return UsageFault(errors, parsed.error);
  const PreviewOptions& options = parsed.options;
  if (options.help) {
    for (const std::string& line : HelpLines()) WriteLine(host.console, {line});
    return kExitSuccess;
  }
  if (options.version) {
    WriteLine(host.console, {VersionLine("hgview")});
    WriteLine(host.console, {kLicenceLine});
    return kExitSuccess;
  }
  const std::optional<std::string> directory = DirectoryOf(options, host.environment);
  if (!directory) return UsageFault(errors, "no RA directory: set RA or give --dir");
  const RunClock now = maintenance::CaptureRunClock(host.clock);
  const PreviewDate date = DateOf(options, now);
  if (!IsCalendarDay(date)) {
    return UsageFault(errors,
                      Cat({"month ", Decimal(date.month), " has no day ", Decimal(date.day)}));
  }
  FileWork work(host.fs);
  std::vector<std::string> notes;  // those of the files read before a failure come before it
  try {
    return ShowPreview(options, host, errors, work, *directory, date, now, notes);
  } catch (const Failure& failure) {
    ShowNotes(errors, notes);
    const int status = FileFault(errors, failure.path(), ReasonShown(work, failure));
    if (LacksControlFile(host.fs, *directory)) {
      WriteLine(errors, {"hgview: run hgsetup for this board first"});
    }
    return status;
  } catch (const std::bad_alloc&) {
    ShowNotes(errors, notes);
    return FileFault(errors, *directory, "too large to hold in memory");
  }
}

}  // namespace hg::preview
