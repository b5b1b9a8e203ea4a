// hgview: shows what HOURGATE will do to the time limits of an RA board at every hour of a
// day, changing nothing.
#include <string>
#include <vector>

#include "common/platform.h"
#include "common/real_host.h"
#include "preview/error_console.h"
#include "preview/run_preview.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = hg::platform::ProgramArguments(argc, argv);
  hg::RealHost real;
  hg::preview::StandardErrorConsole errors;
  return hg::preview::RunPreview(arguments, real.host(), errors);
}
