// The change line of HOURGATE's report: the minutes an acting run added to or took from every
// time limit, as the report and HOURGATE.TXT say it. HGSETUP reads it back from the report
// file to know which rewrite of LIMITS.OLD the run made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hg {

// The words that follow the change line on the report's range line.
inline constexpr std::string_view kUsingRange = " Using Range";

// " 24 Min. added to Limits.ctl", " 16 Min. subtracted from Limits.ctl" or
// "No Change to Limits.ctl".
std::string ChangeLine(int16_t change);

// The change that a range line reports, when it begins as HOURGATE writes it: a change line
// and kUsingRange; nothing for any other line.
std::optional<int16_t> ReportedChange(std::string_view range_line);

}  // namespace hg
