// A file system on which every lock of HOURGATE.LCK is found held by another run for the
// whole of the patience: the run under test records its operations and gives up.
#pragma once

#include <chrono>

#include "common/file_system.h"
#include "tests/support/file_system_doubles.h"

namespace hg::test {

class LockHeldElsewhere : public RecordingFileSystem {
 public:
  using RecordingFileSystem::RecordingFileSystem;
  IoStatus Lock(FileHandle, std::chrono::milliseconds, bool& held) override {
    held = false;
    return {};
  }
};

}  // namespace hg::test
