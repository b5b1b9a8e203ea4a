// HGSETUP as started: a first argument that asks for the usage or the version is answered
// instead of the dialogue; any other command line is ignored and setup goes ahead.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "common/program_info.h"

namespace hg::setup {

// The help: the program's own lines and the switch lines, which the manual line ends.
inline constexpr auto kSetupUsage = UsageWith(std::to_array<std::string_view>({
    "Usage: hgsetup [--help | -h | --version]",
    "Sets an RA board up for hourgate: asks for the RA directory and six settings",
    "(period, range, K-byte limits, deleting the call log, today's month and day),",
    "then, in that directory, copies the first record of timelog.bbs to timelog.old",
    "and every line of limits.ctl to limits.old, and writes hourgate.ctl.",
    "The RA environment variable is not used: the directory is asked for. Answers",
    "may come from a file or a pipe, one a line.",
    ""}));

// Returns the exit status: 0 after the usage or the version, else that of setup.
int RunHgsetup(Host& host, const std::vector<std::string>& arguments);

}  // namespace hg::setup
