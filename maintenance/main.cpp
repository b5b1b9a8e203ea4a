// HOURGATE: the hourly maintenance run, started from the board's batch file before RA.
#include <memory>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "common/platform.h"
#include "maintenance/run_driver.h"

int main() {
  const std::unique_ptr<hg::FileSystem> fs = hg::platform::MakeRealFileSystem();
  hg::StandardConsole console;
  hg::SystemClock clock;
  hg::ProcessEnvironment environment;
  hg::Host host{*fs, console, clock, environment};
  return hg::maintenance::RunMaintenance(host);
}
