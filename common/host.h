// What a program reaches the outside world through: the file system, the console, the
// clock and the environment. The entry of each program builds the real ones; tests pass
// recording and fault-injecting ones and run a whole program in-process.
#pragma once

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
};

}  // namespace hg
