// HOURGATE as started: a first argument that asks for the usage or the version is answered
// instead of a run; any other command line is ignored and the run goes ahead.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "common/program_info.h"

namespace hg::maintenance {

// The help: the program's own lines and the switch lines, which the manual line ends.
inline constexpr auto kUsage = UsageWith(std::to_array<std::string_view>({
    "Usage: hourgate [--help | -h | --version]",
    "Rewrites the time limits of an RA board, LIMITS.CTL, at most once an hour: more",
    "minutes when the board has been quiet at this hour of the day, fewer when busy.",
    "Run it from the board's start script just before RA; set the board up first",
    "with hgsetup.",
    "",
    "The RA environment variable names the RA directory; when it is unset or empty,",
    "hourgate asks for it. There it reads HOURGATE.CTL, LIMITS.OLD, TIMELOG.OLD and",
    "TIMELOG.BBS, and writes LIMITS.CTL, HOURGATE.CTL, HOURGATE.TXT and, at a new",
    "period, TIMELOG.OLD (deleting TIMELOG.BBS when so set up).",
    ""}));

// Returns the exit status: 0 after the usage or the version, else that of the run.
int RunHourgate(Host& host, const std::vector<std::string>& arguments);

}  // namespace hg::maintenance
