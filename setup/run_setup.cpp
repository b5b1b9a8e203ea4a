#include "setup/run_setup.h"

#include "common/board_lock.h"
#include "common/failure_report.h"
#include "setup/dialogue.h"
#include "setup/initialise.h"

namespace hg {

namespace {

// The dialogue fails only when console input ends.
int ReportInputEnded(Console& console) {
  ReportStop(console, kSetupInputEnded, kSetupProgram, "standard input", "ended before setup was complete");
  return kSetupFailedStatus;
}

int ReportLockHeld(Console& console, const BoardLock& lock) {
  ReportStop(console, kSetupLockHeld, kSetupProgram, lock.path(), kLockHeldReason);
  return kSetupFailedStatus;
}

}  // namespace

int RunSetup(Host& host) {
  SetupAnswers answers;
  try {
    answers = SetupDialogue(host.console);
  } catch (const SetupFailure&) {
    return ReportInputEnded(host.console);
  }
  BoardLock lock;  // released after the files are closed
  FileTable files(host.fs);
  // A lock file that cannot be opened fails as a wrong RA directory does.
  int16_t stage = setup_stage::kOpenTimelogBbs;
  try {
    if (!lock.Take(host.fs, answers.raDirectory + std::string(kSetupLockName), kLockPatience)) {
      return ReportLockHeld(host.console, lock);
    }
    InitialiseFiles(files, answers.raDirectory, answers.settings, stage);
  } catch (const SetupFailure& failure) {
    return HandleSetupFailure(host.console, files, stage, answers.raDirectory, failure);
  }
  ShowSetupComplete(host.console);
  return kSetupCompleteStatus;
}

}  // namespace hg
