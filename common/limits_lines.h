// The lines of RA's limits files, LIMITS.CTL and LIMITS.OLD, as both programs look into them.
// A line holds a word when it has a character other than a blank or a tab: such a line is a
// level, every other line is blank.
#pragma once

#include <string_view>

namespace hg {

inline constexpr std::string_view kNoLevels = "holds no levels";
inline constexpr std::string_view kTooManyLines = "more lines than a 16-bit count holds";

// Whether the line has a character other than a blank or a tab.
constexpr bool HoldsWord(std::string_view line) {
  return line.find_first_not_of(" \t") != std::string_view::npos;
}

}  // namespace hg
