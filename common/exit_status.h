// The exit statuses of the three programs.
#pragma once

namespace hg {

inline constexpr int kExitSuccess = 0;
// A run or setup that failed; for hgview, a file it could not read or that a run of
// HOURGATE fails on.
inline constexpr int kExitFailure = 1;
// hgview only: a fault in the command line.
inline constexpr int kExitUsage = 2;

}  // namespace hg
