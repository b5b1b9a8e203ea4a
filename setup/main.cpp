// HGSETUP: the one-time setup of a board, run by hand.
#include "common/host.h"
#include "setup/run_setup.h"

int main() {
  hg::RealHost real;
  return hg::RunSetup(real.host());
}
