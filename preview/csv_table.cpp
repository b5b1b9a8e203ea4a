/*
 * Writes the forecast as comma-separated rows, a header and then the hours in order. Both tables
 * start their rows with HourFields and send them through WriteRow, which makes the text showable
 * and quotes it. Nothing is computed here: the figures come from the day forecast and the level
 * times passed in.
 */
#include "preview/csv_table.h"

#include <vector>

#include "common/platform.h"
#include "common/shown_text.h"
#include "maintenance/limits.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

void WriteRow(Console& console, const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    // ShownText runs before CsvField, so that quoting is decided on the text that is really
    // written.
    row += CsvField(ShownText(fields[i]));
  }
  row += '\n';
  console.Write(row);
}

// The hour and its mark, as the first two fields of both tables.
std::vector<std::string> HourFields(const HourForecast& hour, const NextRun& next) {
  const char mark = MarkOf(hour, next);
  return {Decimal(hour.hour), mark == ' ' ? "" : std::string(1, mark)};
}

}  // namespace

void WriteDayCsv(Console& console, const DayForecast& day, const NextRun& next) {
  WriteRow(console, {"Hour", "Mark", "Calls", "Average", "Change"});
  for (const HourForecast& hour : day.hours) {
    std::vector<std::string> fields = HourFields(hour, next);
    fields.push_back(Decimal(hour.usage.calls));
    fields.push_back(Decimal(hour.usage.average));
    // Only the change is blanked in the hour of the last change; its calls and average are still
    // written.
    fields.push_back(hour.sameHour ? "" : Decimal(hour.usage.change));
    WriteRow(console, fields);
  }
}

void WriteLevelsCsv(Console& console, const PreviewView& view, const NextRun& next,
                    const LevelTimes& times) {
  const std::vector<size_t> levels = LevelLines(view.board);
  std::vector<std::string> header = {"Hour", "Mark"};
  // Each entry of `levels` is an index into limitsLines. A line without words is no level, so word
  // 0 exists here.
  for (const size_t line : levels) header.push_back(platform::DosText(SplitWords(view.board.limitsLines[line])[0]));
  WriteRow(console, header);
  for (const HourForecast& hour : view.day.hours) {
    std::vector<std::string> fields = HourFields(hour, next);
    const std::vector<std::optional<int16_t>>& hour_times = times[static_cast<size_t>(hour.hour)];
    for (const size_t line : levels) {
      // sameHour is tested first because that hour's list of times is empty and has no element to
      // read.
      fields.push_back(hour.sameHour ? "" : Decimal(*hour_times[line]));
    }
    WriteRow(console, fields);
  }
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // A field that is a lone quote becomes four: the opening one, the quote doubled, and the
    // closing one.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace hg::preview
