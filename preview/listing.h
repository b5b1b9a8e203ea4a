// What hgview shows: the table of a day's 24 hours, the table of every line's time at every
// hour, and the LIMITS.CTL of one hour beside LIMITS.OLD, each under a heading that says how
// the board's settings work on that day.
// Every line fits 80 columns but the heading, which names the directory, and the lines of the
// limits files, shown as they are but for the bytes that ShownText escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "maintenance/limits.h"
#include "preview/board_files.h"
#include "preview/forecast.h"

namespace hg::preview {

inline constexpr int kBarWidth = 44;
inline constexpr size_t kLevelColumns = 10;  // the columns of a block of the levels table
inline constexpr size_t kLevelWidth = 7;     // a column of it: a blank and up to six characters, -32768

struct PreviewView {
  std::string_view directory;
  const BoardFiles& board;
  const DayForecast& day;
};

// Where the next acting run falls, for the mark of the table.
struct NextRun {
  bool today = false;           // the day shown is today
  std::optional<int16_t> hour;  // the hour of the next acting run, when it is on that day
};

void ShowDayTable(Console& console, const PreviewView& view, const NextRun& next);

// A row per hour, a column per level of LIMITS.OLD headed by its security level, in blocks
// of kLevelColumns columns.
void ShowLevelsTable(Console& console, const PreviewView& view, const NextRun& next,
                     const LevelTimes& times);

// The lines a run in `hour` writes, each below its line of LIMITS.OLD, with what became of
// its time.
void ShowHourListing(Console& console, const PreviewView& view, int16_t hour,
                     const maintenance::LimitsRewrite& rewrite);

// The hour of the last change: a run in it does nothing.
void ShowSameHour(Console& console, const PreviewView& view, int16_t hour);

// The lines of LIMITS.OLD that are levels, counted from 0: the columns of the levels tables.
std::vector<size_t> LevelLines(const BoardFiles& board);

// '*' for the hour of the next acting run, '=' for the hour of the last change, else ' '.
char MarkOf(const HourForecast& hour, const NextRun& next);

// The line under the settings for an activity log that is not there.
std::string MissingLogNote(std::string_view name);

// A bar of `calls` for a day whose busiest hour had `most`: that hour fills kBarWidth, any
// hour with calls shows at least one mark, an hour without calls none.
std::string CallsBar(uint16_t calls, uint16_t most);

}  // namespace hg::preview
