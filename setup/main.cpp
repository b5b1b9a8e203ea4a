// HGSETUP on the real console, file system and clock.
#include <memory>

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/host.h"
#include "common/platform.h"
#include "setup/run_setup.h"

int main() {
  const std::unique_ptr<hg::FileSystem> fs = hg::platform::MakeRealFileSystem();
  hg::StandardConsole console;
  hg::SystemClock clock;
  hg::ProcessEnvironment environment;
  hg::Host host{*fs, console, clock, environment};
  return hg::RunSetup(host);
}
