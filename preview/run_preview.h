// hgview: a preview, read-only, of what HOURGATE will do to LIMITS.CTL at every hour of a
// day, worked out by HOURGATE's own measure and rewrite from the files of the RA directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/exit_status.h"
#include "common/failure.h"
#include "common/host.h"

namespace hg::preview {

// Runs hgview with its command-line arguments (the program name not included). The listing
// goes to the host's console, the error lines to `errors`; no file is created, changed or
// deleted. Returns the exit status.
int RunPreview(const std::vector<std::string>& arguments, Host& host, Console& errors);

}  // namespace hg::preview
