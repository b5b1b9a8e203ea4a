// The day table and the levels table as comma-separated values for a spreadsheet: a header
// row, then a row per hour, fields quoted where they must be, each row ended by a LF on
// every platform. The hour of the last change has its changed figures empty.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "preview/forecast.h"
#include "preview/listing.h"

namespace hg::preview {

void WriteDayCsv(Console& console, const DayForecast& day, const NextRun& next);

// A column per line of LIMITS.OLD, headed by its security level as the file has it.
void WriteLevelsCsv(Console& console, const PreviewView& view, const NextRun& next,
                    const LevelTimes& times);

// The field as it is, or in double quotes with its quotes doubled when it holds a comma, a
// quote, a CR or a LF.
std::string CsvField(std::string_view text);

}  // namespace hg::preview
