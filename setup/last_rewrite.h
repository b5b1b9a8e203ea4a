// HOURGATE's last rewrite of limits.old, as setup takes it back from LIMITS.CTL. Whenever a
// run has acted, LIMITS.CTL holds that run's adjusted times: taken for the pristine copy they
// would be adjusted again at every run. Setup makes the rewrite that the run made, at the
// change that HOURGATE.TXT reports, once with the K-byte words kept and once with them
// recomputed, a line at a time, and finds which lines of LIMITS.CTL either rewrite holds.
// Lines compare by their words, so an editor that strips the blank ending each rewritten
// line, or spaces a line anew, changes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_work.h"

namespace hg::setup {

// Whether two lines have the same words, split at blanks and tabs.
bool SameWords(std::string_view a, std::string_view b);

struct TakenBack {
  // The lines of limits.old as read; none when there was nothing to take back.
  std::vector<std::string> limitsOld;
  // For each line of LIMITS.CTL, the line of limits.old that a rewrite turned into a line
  // of the same words: the line of the same number when that one was, else the first such
  // line. Nothing for a line that no rewrite holds; empty with `limitsOld`.
  std::vector<std::optional<size_t>> from;
};

// Reads HOURGATE.TXT and limits.old, each closed before it returns, and finds the lines of `limits_ctl` to take back. None of these reads'
// failures ends the setup: a missing or unreadable file, a fifth line of HOURGATE.TXT that
// is no change line as HOURGATE writes it, or a limits.old that HOURGATE could not rewrite
// gives no line to take back.
TakenBack TakeBackRewrittenLines(FileWork& work, const std::string& report, const std::string& limits_old,
                                 const std::vector<std::string>& limits_ctl);

}  // namespace hg::setup
