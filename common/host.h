// What a program reaches the outside world through: the file system, the console, the
// clock, the environment and the identity it works as. The entry of each program runs on a
// RealHost (common/real_host.h); tests pass recording and fault-injecting ones and run a
// whole program in-process.
#pragma once

#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/file_system.h"

namespace hg {

class Identity;  // common/board_identity.h, with the rules of working on a board as its owner

struct Host {
  FileSystem& fs;
  Console& console;
  Clock& clock;
  const Environment& environment;
  Identity& identity;
};

}  // namespace hg
