// File systems on which another run holds HOURGATE.LCK, for a while or for good.
#pragma once

#include <chrono>
#include <vector>

#include "common/file_system.h"
#include "tests/support/file_system_doubles.h"

namespace hg::test {

// A file system on which another run holds HOURGATE.LCK for `held_for` of the waits: each
// lock waits out its patience while the other run holds it, and is had once it is let go.
// Lists the patience of every lock.
class LockHeldFor : public RecordingFileSystem {
 public:
  LockHeldFor(FileSystem& target, std::chrono::milliseconds held_for)
      : RecordingFileSystem(target), left_(held_for) {}
  IoStatus Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) override {
    patiences_.push_back(patience);
    held = left_ <= patience;
    left_ = held ? std::chrono::milliseconds(0) : left_ - patience;
    return held ? RecordingFileSystem::Lock(handle, patience, held) : IoStatus{};
  }
  const std::vector<std::chrono::milliseconds>& patiences() const { return patiences_; }

 private:
  std::chrono::milliseconds left_;
  std::vector<std::chrono::milliseconds> patiences_;
};

// A file system on which another run holds HOURGATE.LCK and never lets it go: every lock is
// found held for the whole of its patience, and the run under test records its operations
// and gives up.
class LockHeldElsewhere : public LockHeldFor {
 public:
  explicit LockHeldElsewhere(FileSystem& target) : LockHeldFor(target, std::chrono::milliseconds::max()) {}
};

}  // namespace hg::test
