// The exit statuses of the three programs.
#pragma once

namespace hg {

inline constexpr int kExitSuccess = 0;
// A run or setup that failed, could not start or found the board's lock held; for hgview, a
// file unread, or one a run of HOURGATE fails on.
inline constexpr int kExitFailure = 1;
// hgview: a fault in the command line.
inline constexpr int kExitUsage = 2;

}  // namespace hg
