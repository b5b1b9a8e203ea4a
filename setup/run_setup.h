// HGSETUP's entry: the dialogue, then the file work, then the completion screen.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/file_work.h"
#include "common/host.h"

namespace hg::setup {

inline constexpr std::string_view kSetupProgram = "hgsetup";

inline constexpr std::string_view kSetupInputEnded = "HGSETUP: input ended before setup was complete";
inline constexpr std::string_view kSetupLockHeld = "HGSETUP: another run holds HOURGATE.LCK";

// Gives the exit status: 0 after the completion screen, 1 after a stage message or when
// console input ends during the dialogue (no file touched then).
int RunSetup(Host& host);

// Ends a setup that failed, whose step has rolled back the file it was writing, so that its
// target is left as it was: fsyncs the directory of what was renamed before, shows the
// message of the step that failed on a line of its own and the reason on standard error, and
// gives the exit status of a failed setup.
int HandleSetupFailure(Console& console, FileWork& work, const Failure& failure);

}  // namespace hg::setup
