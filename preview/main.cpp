// hgview: shows what HOURGATE will do to the time limits of an RA board at every hour of a
// day, changing nothing.
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "common/platform.h"
#include "preview/error_console.h"
#include "preview/run_preview.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::unique_ptr<hg::FileSystem> fs = hg::platform::MakeRealFileSystem();
  hg::StandardConsole console;
  hg::preview::StandardErrorConsole errors;
  hg::SystemClock clock;
  hg::ProcessEnvironment environment;
  hg::Host host{*fs, console, clock, environment};
  return hg::preview::RunPreview(arguments, host, errors);
}
