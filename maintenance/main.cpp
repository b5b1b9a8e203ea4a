// HOURGATE: the hourly maintenance run, started from the board's batch file before RA.
#include "common/host.h"
#include "maintenance/run_driver.h"

int main() {
  hg::RealHost real;
  return hg::maintenance::RunMaintenance(real.host());
}
