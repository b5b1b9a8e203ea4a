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

#include "common/files.h"
#include "common/limits_lines.h"

namespace hg::setup {

// A rewrite that LIMITS.CTL may be, made a line at a time as LIMITS.CTL's lines come.
struct RewriteCandidate {
  LimitsRewriter rewriter;
  bool alike = true;  // every line so far was the same
};

struct LastRewriteSearch {
  std::vector<std::string> limitsOld;        // the lines the candidates are made from
  std::vector<RewriteCandidate> candidates;  // none: nothing to compare with
  size_t compared = 0;                       // lines of LIMITS.CTL compared so far
};

// Reads HOURGATE.TXT and limits.old. No stage is in force for these reads and none of their
// failures ends the setup: a missing or unreadable file, a fifth line of HOURGATE.TXT that
// is no change line as HOURGATE writes it, or a limits.old that HOURGATE could not rewrite
// gives no candidate.
LastRewriteSearch LookForLastRewrite(FileTable& files, const std::string& report, const std::string& limits_old);

// Compares the next line of LIMITS.CTL, as the line reader gives it, with the same line of
// each candidate still alike; a candidate is dropped at its first difference.
void CompareLine(LastRewriteSearch& search, std::string_view line);

// Whether a candidate was alike to the end, with as many lines as LIMITS.CTL.
bool FoundLastRewrite(const LastRewriteSearch& search);

}  // namespace hg::setup
