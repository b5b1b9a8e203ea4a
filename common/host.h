// What a program reaches the outside world through: the file system, the console, the
// clock, the environment and the identity it works as. The entry of each program runs on a
// RealHost; tests pass recording and fault-injecting ones and run a whole program in-process.
#pragma once

#include <memory>

#include "common/board_identity.h"
#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/file_system.h"

namespace hg {

struct Host {
  FileSystem& fs;
  Console& console;
  Clock& clock;
  const Environment& environment;
  Identity& identity;
};

// The machine's own file system, standard streams, clock, environment and identity.
class RealHost {
 public:
  RealHost();
  Host& host() { return host_; }

 private:
  std::unique_ptr<FileSystem> fs_;
  std::unique_ptr<Identity> identity_;
  StandardConsole console_;
  SystemClock clock_;
  ProcessEnvironment environment_;
  Host host_;
};

}  // namespace hg
