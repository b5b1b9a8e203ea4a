/*
 * Answers a usage or version request with the success status; otherwise the maintenance run
 * supplies the exit status.
 */
#include "maintenance/command_line.h"

#include "common/exit_status.h"
#include "common/program_info.h"
#include "maintenance/run_driver.h"

namespace hg::maintenance {

int RunHourgate(Host& host, const std::vector<std::string>& arguments) {
  if (ShowRequestedInfo(host.console, arguments, "hourgate", kUsage)) return kExitSuccess;
  return RunMaintenance(host);
}

}  // namespace hg::maintenance
