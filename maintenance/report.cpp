#include "maintenance/report.h"

#include "common/number_text.h"
#include "common/text_file.h"
#include "maintenance/run_failure.h"

namespace hg::maintenance {

namespace {

std::string PeriodPhrase(int16_t period) {
  if (period < 2) return " last Week";
  if (period == 2) return " the last 2 weeks";
  if (period == 3) return " last Month";
  return "";
}

std::string ChangePhrase(int16_t change) {
  if (change < 0) {
    // The magnitude with a blank in the sign position; -32768 has no 16-bit magnitude.
    std::string magnitude = FormatNumber(change);
    magnitude[0] = ' ';
    return magnitude + " Min. subtracted from ";
  }
  if (change == 0) return "No Change to ";
  return FormatNumber(change) + " Min. added to ";
}

// The lines from the banner on, the same on the console and in the file.
template <typename Sink>
void WriteListing(Sink& sink, std::string_view banner, const ReportContent& content) {
  WriteLine(sink, {banner});
  WriteLine(sink, {});
  WriteLine(sink, {content.lines.averageLine});
  WriteLine(sink, {});
  WriteLine(sink, {content.lines.changeLine, " Using Range", content.rangeMaximum});
  WriteLine(sink, {});
  WriteLine(sink, {"FROM:", content.fromText});
  WriteLine(sink, {"  TO:", content.toText});
  WriteLine(sink, {});
}

}  // namespace

ReportLines BuildReportLines(int16_t period, const UsageMeasure& usage, Clock& clock) {
  ReportLines lines;
  lines.periodPhrase = PeriodPhrase(period);
  lines.averageLine = "Average use at " + LocalTimeText(clock) + lines.periodPhrase + " was" +
                      FormatNumber(usage.average) + " calls per hour.";
  lines.changeLine = ChangePhrase(usage.change) + "Limits.ctl";
  return lines;
}

void ShowReport(Console& console, std::string_view banner, const ReportContent& content) {
  WriteLine(console, {});
  WriteListing(console, banner, content);
}

ControlSettings EndOfRunState(const ControlSettings& loaded, const RunClock& clock, int16_t next_period_index) {
  ControlSettings saved = RolledOverState(loaded, clock, next_period_index);
  saved.lastHour = clock.hour;
  return saved;
}

ControlSettings RolledOverState(const ControlSettings& loaded, const RunClock& clock,
                                int16_t next_period_index) {
  ControlSettings saved = loaded;
  saved.lastMonth = clock.month;
  saved.lastDay = clock.day;
  saved.periodIndex = next_period_index;
  return saved;
}

void SaveControl(FileTable& files, const std::string& path, const ControlSettings& saved, int16_t& stage) {
  stage = kOpenControl;
  TextWriter& file = OpenWrite(files, path);
  stage = kWriteControl;
  WriteControlValues(file, saved);
  CloseAll(files);
}

void WriteReportFile(FileTable& files, const std::string& path, std::string_view banner,
                     const ReportContent& content, int16_t& stage) {
  stage = kOpenReport;
  TextWriter& file = OpenWrite(files, path);
  stage = kWriteReport;
  WriteListing(file, banner, content);
  CloseAll(files);
}

}  // namespace hg::maintenance
