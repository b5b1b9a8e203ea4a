// HGSETUP: the one-time setup of a board, run by hand.
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/real_host.h"
#include "setup/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = hg::platform::ProgramArguments(argc, argv);
  hg::RealHost real;
  return hg::setup::RunHgsetup(real.host(), arguments);
}
