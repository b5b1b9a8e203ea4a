/*
 * Turns the measured usage into finished sentences, then writes one listing to the console and
 * later to the report file. The clock is read only while the sentences are built, so both copies
 * carry the same time.
 */
#include "maintenance/report.h"

#include "common/change_line.h"
#include "common/number_text.h"
#include "common/text_file.h"

namespace hg::maintenance {

namespace {

// The leading space joins the phrase to the time before it. Zero and negative periods also read as
// a week; above 3 the phrase is empty, leaving "Average use at <time> was".
std::string PeriodPhrase(int16_t period) {
  if (period < 2) return " last Week";
  if (period == 2) return " the last 2 weeks";
  if (period == 3) return " last Month";
  return "";
}

// The lines from the banner on, the same on the console and in the file.
template <typename Sink>
void WriteListing(Sink& sink, std::string_view banner, const ReportContent& content) {
  WriteLine(sink, {banner});
  WriteLine(sink, {});
  WriteLine(sink, {content.lines.averageLine});
  WriteLine(sink, {});
  WriteLine(sink, {content.lines.changeLine, kUsingRange, content.rangeMaximum});
  WriteLine(sink, {});
  WriteLine(sink, {"FROM:", content.fromText});
  WriteLine(sink, {"  TO:", content.toText});
  WriteLine(sink, {});
}

}  // namespace

ReportLines BuildReportLines(int16_t period, const UsageMeasure& usage, Clock& clock) {
  ReportLines lines;
  lines.averageLine = "Average use at " + LocalTimeText(clock) + PeriodPhrase(period) + " was" +
                      FormatNumber(usage.average) + " calls per hour.";
  lines.changeLine = ChangeLine(usage.change);
  return lines;
}

void ShowReport(Console& console, std::string_view banner, const ReportContent& content) {
  WriteLine(console, {});
  WriteListing(console, banner, content);
}

void WriteReportFile(FileWork& work, const std::string& path, std::string_view banner,
                     const ReportContent& content) {
  TextWriter report = work.Replace(path, kOpenReport, kWriteReport);
  WriteListing(report, banner, content);
  // Comes last, so a failure while writing unwinds before it and leaves the previous report in
  // place.
  report.Commit();
}

}  // namespace hg::maintenance
