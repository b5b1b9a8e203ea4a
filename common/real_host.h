// The machine's own file system, standard streams, clock, environment and identity: the host
// each program's entry runs on.
#pragma once

#include <memory>

#include "common/board_identity.h"
#include "common/clock.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/file_system.h"
#include "common/host.h"

namespace hg {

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
