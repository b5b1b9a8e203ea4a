// The report of an acting run, shown on the console and kept in HOURGATE.TXT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/console.h"
#include "common/file_work.h"
#include "maintenance/usage.h"

namespace hg::maintenance {

struct ReportLines {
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

// The messages of the report file's step.
inline constexpr Stage kOpenReport{"ERROR OPENING HOURGATE.TXT"};
inline constexpr Stage kWriteReport{"ERROR WRITING HOURGATE.TXT"};

// The console listing without its first empty line; no line of the file is ever broken.
// Opened under its open message, written, fsynced and renamed over the file under its
// write message.
void WriteReportFile(FileWork& work, const std::string& path, std::string_view banner,
                     const ReportContent& content);

}  // namespace hg::maintenance
