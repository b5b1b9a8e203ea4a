/*
 * Answers a request for the usage or the version with status 0, and otherwise returns RunSetup's
 * own status.
 */
#include "setup/command_line.h"

#include "common/exit_status.h"
#include "common/program_info.h"
#include "setup/run_setup.h"

namespace hg::setup {

int RunHgsetup(Host& host, const std::vector<std::string>& arguments) {
  if (ShowRequestedInfo(host.console, arguments, "hgsetup", kSetupUsage)) return kExitSuccess;
  return RunSetup(host);
}

}  // namespace hg::setup
