// The report of an acting run, shown on the console and kept in HOURGATE.TXT, and the save
// of the control file that the next run's hour gate, period decision and days divisor read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/console.h"
#include "common/control_file.h"
#include "common/files.h"
#include "maintenance/run_clock.h"
#include "maintenance/usage.h"

namespace hg::maintenance {

struct ReportLines {
  std::string periodPhrase;
  std::string averageLine;
  std::string changeLine;

  bool operator==(const ReportLines&) const = default;
};

// What both listings show besides the banner.
struct ReportContent {
  const ReportLines& lines;
  int16_t rangeMaximum;
  std::string_view fromText;
  std::string_view toText;
};

// Takes a fresh reading of the time of day for the average line.
ReportLines BuildReportLines(int16_t period, const UsageMeasure& usage, Clock& clock);

// The listing below the status line. On the console a FROM or TO text too long for the rest
// of its screen line starts on the next one.
void ShowReport(Console& console, std::string_view banner, const ReportContent& content);

// What the end of an acting run stores: the first four values as loaded, then this run's
// month, day and hour and the advanced period index, which the next run's decisions read.
ControlSettings EndOfRunState(const ControlSettings& loaded, const RunClock& clock, int16_t next_period_index);

// What a new period's roll-over stores before TIMELOG.BBS may be deleted: the end of the
// run's state with the last hour as loaded, so that a run failing after it is repeated by
// the next run without a second roll-over.
ControlSettings RolledOverState(const ControlSettings& loaded, const RunClock& clock,
                                int16_t next_period_index);

void SaveControl(FileTable& files, const std::string& path, const ControlSettings& saved, int16_t& stage);

// The console listing without its first empty line; no line of the file is ever broken.
void WriteReportFile(FileTable& files, const std::string& path, std::string_view banner,
                     const ReportContent& content, int16_t& stage);

}  // namespace hg::maintenance
