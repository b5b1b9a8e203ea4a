#include "setup/run_setup.h"

#include "common/board_lock.h"
#include "common/exit_status.h"
#include "common/failure_report.h"
#include "setup/dialogue.h"
#include "setup/initialise.h"

namespace hg::setup {

namespace {

// The dialogue fails only when console input ends.
int ReportInputEnded(Console& console) {
  ReportStop(console, kSetupInputEnded, kSetupProgram, "standard input", "ended before setup was complete");
  return kExitFailure;
}

int ReportLockHeld(Console& console, const BoardLock& lock) {
  ReportStop(console, kSetupLockHeld, kSetupProgram, lock.path(), kLockHeldReason);
  return kExitFailure;
}

}  // namespace

int RunSetup(Host& host) {
  SetupAnswers answers;
  try {
    answers = SetupDialogue(host.console);
  } catch (const Failure&) {
    return ReportInputEnded(host.console);
  }
  BoardLock lock;  // released after the files are closed
  SetupWork work(host.fs);
  try {
    // A lock file that cannot be opened fails as a wrong RA directory does.
    if (!lock.Take(work.At(SetupStage::kOpenTimelogBbs), answers.raDirectory + std::string(kSetupLockName),
                   kLockPatience)) {
      return ReportLockHeld(host.console, lock);
    }
    InitialiseFiles(work, answers.raDirectory, answers.settings);
  } catch (const Failure& failure) {
    return HandleSetupFailure(host.console, work, answers.raDirectory, failure);
  }
  ShowSetupComplete(host.console);
  return kExitSuccess;
}

}  // namespace hg::setup
