// HOURGATE: the hourly maintenance run, started from the board's batch file before RA.
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/real_host.h"
#include "maintenance/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = hg::platform::ProgramArguments(argc, argv);
  hg::RealHost real;
  return hg::maintenance::RunHourgate(real.host(), arguments);
}
