// HGSETUP's entry: the dialogue, then the file work, then the completion screen.
#pragma once

#include <string_view>

#include "common/host.h"

namespace hg::setup {

inline constexpr std::string_view kSetupInputEnded = "HGSETUP: input ended before setup was complete";

// Gives the exit status: 0 after the completion screen, 1 after a stage message or when
// console input ends during the dialogue (no file touched then).
int RunSetup(Host& host);

}  // namespace hg::setup
