// HOURGATE's last rewrite of limits.old, as setup looks for it in LIMITS.CTL. Whenever a run
// has acted, LIMITS.CTL holds that run's adjusted times: taken for the pristine copy they
// would be adjusted again at every run. Setup makes the rewrite that the run made, at the
// change that HOURGATE.TXT reports, once with the K-byte words kept and once with them
// recomputed, and compares LIMITS.CTL with each, line by line as it copies it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_work.h"

namespace hg::setup {

struct LastRewriteSearch {
  // The rewrites, each a line at a time, that LIMITS.CTL may still be; none: nothing to
  // compare with, or every one differed.
  std::vector<std::vector<std::string>> candidates;
  size_t compared = 0;  // lines of LIMITS.CTL compared so far
};

// Reads HOURGATE.TXT and limits.old, in files of its own, leaving the work's open files and
// stage as they are. None of these reads' failures ends the setup: a missing or unreadable
// file, a fifth line of HOURGATE.TXT that is no change line as HOURGATE writes it, or a
// limits.old that HOURGATE could not rewrite gives no candidate.
LastRewriteSearch LookForLastRewrite(FileWork& work, const std::string& report, const std::string& limits_old);

// Compares the next line of LIMITS.CTL, as the line reader gives it, with the same line of
// each candidate left; a candidate is dropped at its first difference.
void CompareLine(LastRewriteSearch& search, std::string_view line);

// Whether a candidate was alike to the end, with as many lines as LIMITS.CTL.
bool FoundLastRewrite(const LastRewriteSearch& search);

}  // namespace hg::setup
