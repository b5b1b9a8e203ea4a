// How much of a text file a program reads. A board's files are small; one far larger, or a
// line beyond the text limit, is damaged or hostile, and refused before a run has changed
// anything, rather than read at the cost of the host's memory and of the lock's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace hg {

// A file larger than `bytes` fails its first read, before a byte is read, and a file that
// grows past it meanwhile fails as soon as the read reaches it. A line longer than `line`
// bytes, its NULs not counted, fails when the read reaches its byte `line` + 1.
struct ReadLimits {
  uint64_t bytes = std::numeric_limits<uint64_t>::max();
  size_t line = std::numeric_limits<size_t>::max();
};

// The longest line of the board's text files: the longest text the programs hold.
inline constexpr size_t kLongestLine = 32767;

inline constexpr uint64_t kKiB = 1024;
inline constexpr uint64_t kMiB = 1024 * kKiB;

inline constexpr ReadLimits kLimitsOldLimits{4 * kMiB, kLongestLine};
// Room for every rewrite HOURGATE makes of a LIMITS.OLD it accepts: a rebuilt line is at
// most some sixty bytes longer than the line read, 2 MiB over 32 767 lines.
inline constexpr ReadLimits kLimitsCtlLimits{8 * kMiB, kLongestLine};
inline constexpr ReadLimits kControlLimits{64 * kKiB, kLongestLine};
// HOURGATE.TXT as setup reads it, to its fifth line: the report HOURGATE writes stays well
// below a MiB even with the FROM and TO lines of 32 767 levels.
inline constexpr ReadLimits kReportLimits{1 * kMiB, kLongestLine};

}  // namespace hg
