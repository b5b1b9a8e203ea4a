/*
 * Writes the three listings for the console: the day table, the levels table and the line-by-line
 * account of one hour, plus the short text for an hour in which a run does nothing. Each opens
 * with ShowHeading, and the first three go on with ShowSettings, which explains the figures that
 * follow. The small helpers above them build strings and leave the writing to the Show functions.
 * LevelLines and MarkOf also serve the CSV tables, so both forms agree on which lines are levels
 * and how hours are marked.
 */
#include "preview/listing.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/integer.h"
#include "common/platform.h"
#include "common/shown_text.h"
#include "maintenance/limits.h"
#include "maintenance/period.h"
#include "maintenance/usage.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

using maintenance::LimitsRewrite;
using maintenance::UsageMeasure;

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr size_t kLabelWidth = 14;

std::string DateText(const DayForecast& day) {
  // The month must be 1 to 12, as it indexes the names directly: month 3 reads entry 2, March.
  return Cat({kMonthNames[static_cast<size_t>(day.month - 1)], " ", Decimal(day.day)});
}

// Pads by screen columns, not bytes, so shown text that takes several bytes per column still lines
// up. Text already wider than `width` is kept whole and pushes the rest of the row to the right.
std::string PadLeft(std::string_view text, size_t width) {
  const size_t columns = platform::ColumnsOf(text);
  std::string padded(width > columns ? width - columns : 0, ' ');
  padded += text;
  return padded;
}

// As much of the start of `text` as fills `columns` columns.
std::string_view FirstColumns(std::string_view text, size_t columns) {
  // Each longer prefix is measured anew, since the number of bytes need not match the number of
  // columns.
  size_t end = 0;
  while (end < text.size() && platform::ColumnsOf(text.substr(0, end + 1)) <= columns) ++end;
  return text.substr(0, end);
}

std::string Labelled(std::string_view label, std::string_view text) {
  std::string line(label);
  // resize pads a short label but would cut one longer than 14 characters. The longest used here,
  // "K-byte words", has 12.
  line.resize(kLabelWidth, ' ');
  line += text;
  return line;
}

// A change as the sysop reads it: +24, -16, 0.
std::string Signed(int16_t value) { return Cat({value > 0 ? "+" : "", Decimal(value)}); }

// A number inside a formula, bracketed when negative.
std::string Term(int16_t value) {
  // Keeps a formula readable: a range maximum of -5 gives "(-5) - ..." and a negative step no
  // double minus.
  return value < 0 ? Cat({"(", Decimal(value), ")"}) : Decimal(value);
}

std::string PeriodText(int16_t period) {
  switch (period) {
    case 1:
      return "weekly";
    case 2:
      return "bi-weekly";
    case 3:
      return "monthly";
    default:
      // Any value other than 1, 2 or 3 is described as weekly, with the value itself shown so that
      // the sysop can spot it in the settings.
      return Cat({"weekly (period value ", Decimal(period), ")"});
  }
}

std::string DaysText(const ControlSettings& settings, const DayForecast& day,
                     const UsageMeasure& usage) {
  // Two ways to reach the divisor. Within the month of the last change it is simply the day of the
  // month. Otherwise the text spells out the sum: on day 5, with last month 3 and period index 28,
  // it reads "8: day 5, plus the 31 days of month 3 less period index 28".
  if (settings.lastMonth == day.month) {
    return Cat({Decimal(usage.daysDivisor), ", the day of the month"});
  }
  return Cat({Decimal(usage.daysDivisor), ": day ", Decimal(day.day), ", plus the ",
              Decimal(maintenance::DaysOfMonth(settings.lastMonth)), " days of month ",
              Decimal(settings.lastMonth), " less period index ", Decimal(settings.periodIndex)});
}

std::string ChangeText(const ControlSettings& settings, const UsageMeasure& usage) {
  // The formula stays general because calls differ by hour. With a maximum of 24, a step of 4 and
  // 30 calls over 3 days, the average is 10 and the change 24 - 40 = -16. An average above 12
  // counts as 12.
  return Cat({Term(usage.rangeMaximum), " - ", Term(usage.step), " x average (range ",
              Decimal(settings.range), "); average = calls / ", Term(usage.daysDivisor),
              ", at most 12"});
}

std::string CallsText(int16_t delete_switch) {
  return maintenance::CountsCurrentLog(delete_switch)
             ? "TIMELOG.BBS less TIMELOG.OLD where above 0, else TIMELOG.OLD"
             : "TIMELOG.OLD alone (TIMELOG.BBS is deleted at each new period)";
}

void ShowHeading(Console& console, std::string_view what, const PreviewView& view) {
  // `what` must end in a space, as the date follows it directly: "levels on " gives "HOURGATE
  // levels on March 5 in ...".
  WriteLine(console,
            {Cat({"HOURGATE ", what, DateText(view.day), " in ", ShownText(view.directory)})});
  WriteLine(console, {});
}

// How the settings work on the day: the same for every hour.
void ShowSettings(Console& console, const PreviewView& view) {
  const ControlSettings& settings = view.board.settings;
  // Hour 0 stands for the day because it can never follow a roll-over: replaced hours start at the
  // roll-over hour plus 1. Its divisor, maximum and step therefore come from the settings shown
  // beside them.
  const UsageMeasure& usage = view.day.hours[0].usage;
  WriteLine(console, {Labelled("Period", PeriodText(settings.period))});
  if (view.day.newPeriodHour) {
    const std::string roll = Decimal(*view.day.newPeriodHour);
    WriteLine(console, {Labelled("New period", Cat({"begins with the run in hour ", roll, ":"}))});
    const std::string_view status = maintenance::RollOverStatus(settings.deleteSwitch);
    WriteLine(console, {Labelled("", Cat({"\"", status, "\""}))});
  } else if (view.day.period.newPeriod) {
    // The period is due to roll over, but no run that acts is left on this day, so there is no
    // hour to name.
    WriteLine(console, {Labelled("New period", "begins with the next acting run, on no hour of this day")});
  } else {
    WriteLine(console, {Labelled("New period", "not on this day")});
  }
  WriteLine(console,
            {Labelled("K-byte words", settings.kbyteSwitch != 0 ? "recomputed from the new time"
                                                                : "kept as they are")});
  WriteLine(console, {Labelled("Calls", CallsText(settings.deleteSwitch))});
  WriteLine(console, {Labelled("Days", DaysText(settings, view.day, usage))});
  // A roll-over in hour 23 has no later hour, and the test keeps index 24 from being read.
  if (const std::optional<int16_t> roll = view.day.newPeriodHour; roll && *roll + 1 < kHoursOfDay) {
    const UsageMeasure& after = view.day.hours[static_cast<size_t>(*roll + 1)].usage;
    // The roll-over stores a new month and period index, which can change the divisor for the
    // later hours. The extra line appears only if it does, and is worded from the rolled-over
    // settings, not the old ones.
    if (after.daysDivisor != usage.daysDivisor) {
      WriteLine(console, {Labelled("", Cat({"from hour ", Decimal(static_cast<int16_t>(*roll + 1)), ": ",
                                            DaysText(view.day.rolledOver, view.day, after)}))});
    }
  }
  WriteLine(console, {Labelled("Change", ChangeText(settings, usage))});
  for (const std::string& name : view.board.missingLogs) {
    WriteLine(console, {MissingLogNote(name)});
  }
}

std::string HourCell(const HourForecast& hour, char mark) {
  // One column for the mark and three for the number make four, the width of the heading "Hour".
  return Cat({std::string_view(&mark, 1), PadLeft(Decimal(hour.hour), 3)});
}

std::string TableRow(const HourForecast& hour, char mark, uint16_t most) {
  // The widths 8, 9 and 8 match the heading written by ShowDayTable, where "Calls", "Average" and
  // "Change" end in the same columns. Change one and the other must follow.
  std::string row = HourCell(hour, mark);
  row += PadLeft(Decimal(hour.usage.calls), 8);
  row += PadLeft(Decimal(hour.usage.average), 9);
  row += PadLeft(hour.sameHour ? "none" : Signed(hour.usage.change), 8);
  const std::string bar = CallsBar(hour.usage.calls, most);
  // The gap is added together with the bar, so an hour without calls has no trailing spaces.
  if (!bar.empty()) row += Cat({"  ", bar});
  return row;
}

// How the hours of the table are shown, as if the next run came in each, or on a day that
// begins a new period as the runs of the day leave the files; then where the table leads,
// hgview --hour H and what it `does` (a verb, then the rest).
void ShowHoursNote(Console& console, const DayForecast& day, const NextRun& next,
                   std::pair<std::string_view, std::string_view> does) {
  // Without a roll-over the hours are independent of each other, so one sentence covers them.
  // Otherwise the hours after the roll-over build on its run, and the longer text below has to say
  // so.
  if (!day.newPeriodHour) {
    WriteLine(console, {Cat({"Every hour is shown as if the next run came in it. hgview --hour H ", does.first})});
    WriteLine(console, {does.second});
    return;
  }
  const std::string roll = Decimal(*day.newPeriodHour);
  WriteLine(console, {Cat({"A run is taken to come in each hour from ", next.today ? "the one marked *" : "hour 0",
                           ". The hours"})});
  WriteLine(console, {Cat({"after hour ", roll, ", whose run begins the new period, are shown from the files"})});
  // Today's hours before the first possible run are not replaced by the roll-over, so they still
  // show the present files. On another day the runs start at hour 0 and there are no such hours.
  const std::string_view earlier = next.today ? "; earlier hours as the files are now." : ".";
  WriteLine(console, {Cat({"that run leaves, with no new calls", earlier})});
  WriteLine(console, {Cat({"hgview --hour H ", does.first, " ", does.second})});
}

// The marks explained, then how the hours are shown and where the table leads.
void ShowTableNotes(Console& console, const DayForecast& day, const NextRun& next,
                    std::pair<std::string_view, std::string_view> does) {
  // Three cases: a marked hour; today with no acting hour left, as when hour 23 has been acted in;
  // and another day, where no mark is given.
  if (next.hour) {
    WriteLine(console, {"* the hour HOURGATE acts in next"});
  } else if (next.today) {
    WriteLine(console, {"No hour of this day is left for HOURGATE to act in."});
  } else {
    WriteLine(console, {"No hour is marked as next: this day is not today."});
  }
  // The "=" is explained only if some hour has the flag, because a roll-over can move it or the
  // settings may name no hour of this day.
  if (std::any_of(day.hours.begin(), day.hours.end(),
                  [](const HourForecast& hour) { return hour.sameHour; })) {
    WriteLine(console, {"= the hour of the last change: a run in it does nothing"});
  }
  ShowHoursNote(console, day, next, does);
}

// Levels `first` up to `end`, each headed by word 1 of its line cut to the column's width.
void ShowLevelsBlock(Console& console, const PreviewView& view, const NextRun& next,
                     const LevelTimes& times, const std::vector<size_t>& levels, size_t first,
                     size_t end) {
  std::string header = "Hour";
  for (size_t k = first; k < end; ++k) {
    const std::string level = ShownBoardText(SplitWords(view.board.limitsLines[levels[k]])[0]);
    // The heading is cut to one column less than the cell, so two long level names never run
    // together.
    header += PadLeft(FirstColumns(level, kLevelWidth - 1), kLevelWidth);
  }
  WriteLine(console, {header});
  for (const HourForecast& hour : view.day.hours) {
    std::string row = HourCell(hour, MarkOf(hour, next));
    const std::vector<std::optional<int16_t>>& hour_times = times[static_cast<size_t>(hour.hour)];
    for (size_t k = first; k < end; ++k) {
      // `k` counts levels and levels[k] is the line in LIMITS.OLD, which is what the times are
      // indexed by. The hour of the last change has an empty list, so its dash must be chosen
      // before any lookup.
      row += PadLeft(hour.sameHour ? "-" : Decimal(*hour_times[levels[k]]), kLevelWidth);
    }
    WriteLine(console, {row});
  }
}

// Which levels a block of the levels table shows, and on which lines of LIMITS.OLD.
std::string BlockHeading(const std::vector<size_t>& levels, size_t first, size_t end) {
  const auto number = [](size_t n) { return Decimal(static_cast<int>(n + 1)); };
  if (end - first == 1) return Cat({"Level ", number(first), ": line ", number(levels[first]), " of LIMITS.OLD"});
  return Cat({"Levels ", number(first), " to ", number(end - 1), ": lines ", number(levels[first]), " to ",
              number(levels[end - 1]), " of LIMITS.OLD"});
}

std::string TimeNote(size_t index, std::string_view old_line, const LineTimes& times, int16_t change) {
  const std::string line = Cat({"Line ", Decimal(static_cast<int>(index + 1))});
  // Lines that are no level return from the switch with their reason. Only a level goes on to the
  // arithmetic below, where oldTime, newTime and floor are used.
  switch (times.kind) {
    case LineKind::kLevel:
      break;
    case LineKind::kEmpty:
      return Cat({line, ": no words, so no level: written empty"});
    case LineKind::kComment:
      return Cat({line, ": a comment, so no level: left as written"});
    case LineKind::kNoTime:
    case LineKind::kOddTime:
      return Cat({line, ": ", ShownText(LeftLineReason(SplitWords(old_line))), ", so no level: left as written"});
  }
  const std::string head = Cat({line, ": time ", Decimal(times.oldTime)});
  // A change of 0 is settled first, so that the note speaks of no sum and no floor.
  if (change == 0) return Cat({head, " stays"});
  const int16_t changed = Add16(times.oldTime, change);
  // The sum is worked out again to tell whether the rewrite used it. A new time that differs from
  // it means that the floor held the old time.
  if (times.newTime == changed) return Cat({head, " becomes ", Decimal(times.newTime)});
  const std::string floor_owner =
      times.floorLine == index
          ? "its own old time"
          : Cat({"the old time of line ", Decimal(static_cast<int>(times.floorLine + 1))});
  return Cat({head, " kept: ", Decimal(times.oldTime), change < 0 ? " - " : " + ",
              Decimal(change < 0 ? -int{change} : int{change}), " = ", Decimal(changed),
              " is below ", Decimal(times.floor), ", ", floor_owner});
}

}  // namespace

void ShowDayTable(Console& console, const PreviewView& view, const NextRun& next) {
  ShowHeading(console, "on ", view);
  ShowSettings(console, view);
  WriteLine(console, {});
  WriteLine(console, {"Hour   Calls  Average  Change  Calls per hour"});
  uint16_t most = 0;
  // The busiest hour has to be known before the first row is written, as all bars share its scale.
  for (const HourForecast& hour : view.day.hours) most = std::max(most, hour.usage.calls);
  for (const HourForecast& hour : view.day.hours) {
    WriteLine(console, {TableRow(hour, MarkOf(hour, next), most)});
  }
  WriteLine(console, {});
  ShowTableNotes(console, view.day, next,
                 {"lists", "the LIMITS.CTL that a run in hour H writes."});
}

void ShowLevelsTable(Console& console, const PreviewView& view, const NextRun& next,
                     const LevelTimes& times) {
  ShowHeading(console, "levels on ", view);
  ShowSettings(console, view);
  WriteLine(console, {});
  const std::vector<size_t> levels = LevelLines(view.board);
  WriteLine(console, {"The time in minutes that a run in each hour writes for each level of"});
  WriteLine(console, {"LIMITS.OLD, under its security level:"});
  for (size_t first = 0; first < levels.size(); first += kLevelColumns) {
    // The last block may be shorter. If a block held 4 columns, ten levels would be shown as 0 to
    // 4, 4 to 8 and 8 to 10. With no levels the loop writes nothing.
    const size_t end = std::min(first + kLevelColumns, levels.size());
    WriteLine(console, {});
    // A single block already shows all the levels, so only a split table needs to say which part
    // each block is.
    if (levels.size() > kLevelColumns) WriteLine(console, {BlockHeading(levels, first, end)});
    ShowLevelsBlock(console, view, next, times, levels, first, end);
  }
  WriteLine(console, {});
  ShowTableNotes(console, view.day, next,
                 {"tells", "why each time of hour H is what it is."});
}

// `hour` must be 0 to 23, and `rewrite` must be made with that hour's change: TimeNote explains
// its times by usage.change, and another change would give sums that do not match the lines shown.
void ShowHourListing(Console& console, const PreviewView& view, int16_t hour,
                     const LimitsRewrite& rewrite) {
  const UsageMeasure& usage = view.day.hours[static_cast<size_t>(hour)].usage;
  const std::string hour_text = Decimal(hour);
  ShowHeading(console, Cat({"in hour ", hour_text, " of "}), view);
  ShowSettings(console, view);
  WriteLine(console,
            {Labelled(Cat({"Hour ", hour_text}),
                      Cat({Decimal(usage.calls), " calls, average ", Decimal(usage.average),
                           ", change ", Signed(usage.change), " minutes"}))});
  WriteLine(console, {});
  const std::vector<std::string_view> rewritten = maintenance::RewrittenLines(rewrite);
  WriteLine(console, {Cat({"The LIMITS.CTL that a run in hour ", hour_text,
                           " writes, line by line below LIMITS.OLD:"})});
  // One index serves the old line, its times and its rewritten line, so all three must come from
  // the same LIMITS.OLD.
  for (size_t i = 0; i < rewritten.size(); ++i) {
    WriteLine(console, {});
    WriteLine(console, {TimeNote(i, view.board.limitsLines[i], rewrite.times[i], usage.change)});
    WriteLine(console, {Cat({"  LIMITS.OLD  ", ShownBoardText(view.board.limitsLines[i])})});
    WriteLine(console, {Cat({"  LIMITS.CTL  ", ShownBoardText(rewritten[i])})});
  }
}

// Leaves out the settings and the lines, since a run in this hour writes nothing that they could
// explain.
void ShowSameHour(Console& console, const PreviewView& view, int16_t hour) {
  const std::string hour_text = Decimal(hour);
  ShowHeading(console, Cat({"in hour ", hour_text, " of "}), view);
  WriteLine(console, {Cat({"A run in hour ", hour_text, " does nothing: HOURGATE.CTL names hour ",
                           hour_text, " as the hour of the"})});
  WriteLine(console,
            {"last change. LIMITS.CTL stays as it is until a run in another hour has acted."});
}

// Returns indexes from 0 in file order. Callers use them for both limitsLines and the level times.
std::vector<size_t> LevelLines(const BoardFiles& board) {
  std::vector<size_t> levels;
  for (size_t i = 0; i < board.limitsLines.size(); ++i) {
    if (KindOf(SplitWords(board.limitsLines[i])) == LineKind::kLevel) levels.push_back(i);
  }
  return levels;
}

char MarkOf(const HourForecast& hour, const NextRun& next) {
  // An empty next.hour equals no hour, so no star appears then. The star is tested first and wins
  // over "=".
  if (next.hour == hour.hour) return '*';
  if (hour.sameHour) return '=';
  return ' ';
}

std::string MissingLogNote(std::string_view name) {
  return Cat({name, "  missing: a run creates it empty and counts no calls from it"});
}

std::string CallsBar(uint16_t calls, uint16_t most) {
  if (calls == 0 || most == 0) return "";
  // Rounds up, so that any hour with calls shows at least one mark, and the busiest fills the
  // width exactly. For a width of 40 and a most of 100, 1 call gives (40 + 99) / 100 = 1 and 100
  // calls give 4099 / 100 = 40. The product is taken in 32 bits because calls can reach 65535.
  const int32_t length = (int32_t{calls} * kBarWidth + int32_t{most} - 1) / int32_t{most};
  return std::string(static_cast<size_t>(length), '#');
}

}  // namespace hg::preview
