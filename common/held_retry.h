// Waiting for a file that another program holds. On Windows a file open elsewhere without
// the sharing an operation needs refuses that operation for as long as it stays open, and a
// range locked elsewhere refuses reads and writes of it: another node's RA, an editor, a
// backup tool or a virus scanner holds a board's files for moments. The Windows file system
// tries such an operation again, the waits doubling from 2 ms up to 250 ms, for at most 5 s
// after its first refusal and 15 s in all in a run; then it fails with the system's reason and
// "(held by another program)". Every other refusal fails at once. The rule looks at the
// system's error codes alone, so it is the same code, and tested, on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/clock.h"
#include "common/file_system.h"

namespace hg {

// The codes of Windows that tell a held file (winerror.h).
inline constexpr uint32_t kWindowsAccessDenied = 5;
inline constexpr uint32_t kWindowsSharingViolation = 32;
inline constexpr uint32_t kWindowsLockViolation = 33;

inline constexpr std::string_view kHeldSuffix = " (held by another program)";

// The operations that can meet a held file. Creating a temporary is not among them: its name
// is new, and a refusal there is no other program's hold.
enum class HeldOperation {
  kOpen,
  kRemove,      // a deletion, of a board file or of a leftover temporary
  kRename,      // the rename that replaces a file
  kTransfer,    // a read or write of a file whose ranges others lock
};

// Whether a refusal with `code` is another program's hold. A rename refused with access
// denied is held only when `delete_open_code` (the code of an open of the existing target
// for deletion with full sharing, 0 when it opens) is a sharing violation: a read-only file,
// a directory or a file the user may not touch is refused for good.
bool IsHeld(HeldOperation operation, uint32_t code, const std::function<uint32_t()>& delete_open_code);

// The patience of one run with held files, spent operation by operation.
class HeldFileWaiter {
 public:
  explicit HeldFileWaiter(WaitClock& clock) : clock_(clock) {}

  // Makes `attempt` until it succeeds, fails in a way `held` does not take for a hold, or the
  // patience ends; a failure at the end of the patience has the hold named in its reason and
  // is marked held.
  IoStatus Retry(const std::function<IoStatus()>& attempt, const std::function<bool(const IoStatus&)>& held);

 private:
  WaitClock& clock_;
  std::chrono::milliseconds spent_{0};
};

}  // namespace hg
