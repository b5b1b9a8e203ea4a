// The maintenance run: start-up, the hour gate, the steps of an acting run in their fixed
// order, and the one failure handler. One execution is one run, from a cleared screen to
// the end; it asks only for a missing RA directory.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/environment.h"
#include "common/exit_status.h"
#include "common/host.h"

namespace hg::maintenance {

inline constexpr std::string_view kBanner = "HOURGATE.EXE VER 4 ... (c) the HOURGATE developers";
inline constexpr std::string_view kRaPrompt =
    "'RA' ENVIROMENT VARIABLE MISSING .. ENTER PATH TO RA ";
inline constexpr std::string_view kInputEnded =
    "HOURGATE: input ended before the RA directory was given";
inline constexpr std::string_view kLockHeld = "HOURGATE: another run holds HOURGATE.LCK";
inline constexpr std::string_view kNothingToDo =
    "Nothing to do ... This is the same hour as the last change !";

// The RA environment variable as it stands, else the answer to the prompt, ended with a
// directory separator. Fails when console input ends before an answer.
std::string ResolveRaDirectory(Console& console, const Environment& environment);

// Runs HOURGATE; returns the exit status.
int RunMaintenance(Host& host);

}  // namespace hg::maintenance
