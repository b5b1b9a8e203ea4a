// One run at a time per board: both programs hold the lock of HOURGATE.LCK in the RA
// directory for the whole of their file work. The lock belongs to the open file, so the
// operating system releases it when its holder ends in any way; the file itself is created
// empty when missing and never removed.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/file_names.h"
#include "common/file_system.h"
#include "common/refusal.h"

namespace hg {

// How long a run waits for the one before it; a typical run takes milliseconds.
inline constexpr std::chrono::seconds kLockPatience{30};
inline constexpr std::string_view kLockHeldReason = "held by another run for 30 seconds";
// A wait longer than this is told, once, so that a sysop facing a blank screen knows why.
inline constexpr std::chrono::seconds kLockWaitTold{1};
inline constexpr std::string_view kLockWaitReason = "held by another run; waiting up to 30 s";

class BoardLock {
 public:
  BoardLock() = default;
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;
  ~BoardLock();

  // Opens the lock file at `path` (found through `names` without regard to case, created
  // with that spelling when missing, which `names` is told) and waits up to `patience` for
  // its lock. Gives the refusal, about the lock file as found, when another run still holds
  // it then; a file that cannot be opened or locked fails, one that cannot be created with
  // the create's reason. With `made_beside`, a missing lock file is made only where the file
  // at that path opens: otherwise that file's open fails, and nothing is made.
  std::optional<Refusal> Take(FileSystem& fs, FileNames& names, const std::string& path,
                              std::chrono::milliseconds patience, const std::string& made_beside = {});
  // Called once, with the lock file as found, when Take has waited kLockWaitTold and waits on.
  void WhenWaiting(std::function<void(const std::string&)> tell) { tell_waiting_ = std::move(tell); }

 private:
  std::function<void(const std::string&)> tell_waiting_;
  FileSystem* fs_ = nullptr;
  FileHandle handle_ = -1;
};

}  // namespace hg
