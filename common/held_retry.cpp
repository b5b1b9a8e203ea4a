/*
 * Sorts Windows refusals into holds and final ones, and repeats an operation while its refusal
 * counts as a hold. Retry itself reads no codes: its caller passes the predicate that decides. One
 * HeldFileWaiter carries spent_ from operation to operation, so long waits early in a run shorten
 * later ones.
 */
#include "common/held_retry.h"

#include <algorithm>

namespace hg {

namespace {

constexpr std::chrono::milliseconds kFirstWait{2};
constexpr std::chrono::milliseconds kLongestWait{250};
constexpr std::chrono::milliseconds kOperationPatience{5000};
constexpr std::chrono::milliseconds kRunPatience{15000};

}  // namespace

bool IsHeld(HeldOperation operation, uint32_t code, const std::function<uint32_t()>& delete_open_code) {
  switch (operation) {
    case HeldOperation::kOpen:
    case HeldOperation::kRemove:
      return code == kWindowsSharingViolation;
    case HeldOperation::kRename:
      // A target open elsewhere without delete sharing makes the rename report access
      // denied; only the open for deletion tells it from a target that refuses it.
      return code == kWindowsSharingViolation ||
             (code == kWindowsAccessDenied && delete_open_code() == kWindowsSharingViolation);
    case HeldOperation::kTransfer:
      return code == kWindowsLockViolation;
  }
  return false;
}

IoStatus HeldFileWaiter::Retry(const std::function<IoStatus()>& attempt,
                               const std::function<bool(const IoStatus&)>& held) {
  IoStatus status = attempt();
  if (status.ok() || !held(status)) return status;
  // Patience runs from the first refusal, so the first attempt's own time isn't charged.
  const std::chrono::milliseconds refused = clock_.Now();
  std::chrono::milliseconds wait = kFirstWait;
  for (;;) {
    const std::chrono::milliseconds waited = clock_.Now() - refused;
    // spent_ covers earlier operations only, so waited comes off both limits: with 13 s spent and
    // 1.5 s waited, min(3.5 s, 0.5 s) leaves 0.5 s.
    const std::chrono::milliseconds left =
        std::min(kOperationPatience - waited, kRunPatience - spent_ - waited);
    if (left <= std::chrono::milliseconds::zero()) {
      spent_ += waited;
      status.error += kHeldSuffix;
      status.held = true;
      return status;
    }
    // Cutting the wait to what is left allows one last attempt at the deadline.
    clock_.Sleep(std::min(wait, left));
    wait = std::min(wait * 2, kLongestWait);
    status = attempt();
    if (status.ok() || !held(status)) {
      // Success after a hold still costs the run its waiting time.
      spent_ += clock_.Now() - refused;
      return status;
    }
  }
}

}  // namespace hg
