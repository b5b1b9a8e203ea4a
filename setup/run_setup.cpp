#include "setup/run_setup.h"

#include "common/board_identity.h"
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

// A board setup may not work on, as whom it would have to work: told under the first
// stage, with nothing opened.
int ReportRefused(Console& console, const std::string& directory, const std::string& refusal) {
  ReportStop(console, SetupStageText(SetupStage::kOpenTimelogBbs).message, kSetupProgram, directory, refusal);
  return kSetupFailedStatus;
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
    FileTable& first = work.At(SetupStage::kOpenTimelogBbs);
    const std::string lock_path = answers.raDirectory + std::string(kSetupLockName);
    const std::string refusal = EnterBoard(host, answers.raDirectory, lock_path, kSetupProgram);
    if (!refusal.empty()) return ReportRefused(host.console, answers.raDirectory, refusal);
    // A lock file that cannot be opened fails as a wrong RA directory does.
    if (!lock.Take(first, lock_path, kLockPatience)) {
      return ReportLockHeld(host.console, lock);
    }
    InitialiseFiles(work, answers.raDirectory, answers.settings);
  } catch (const Failure& failure) {
    return HandleSetupFailure(host.console, work, answers.raDirectory, failure);
  }
  ShowSetupComplete(host.console);
  return kSetupCompleteStatus;
}

}  // namespace hg
