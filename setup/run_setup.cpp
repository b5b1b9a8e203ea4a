#include "setup/run_setup.h"

#include <string>
#include <vector>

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

// Each note on a line of standard error.
void ShowNotes(Console& console, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) console.WriteErrorLine(std::string(kSetupProgram) + ": " + note);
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
  std::vector<std::string> notes;
  try {
    // A lock file that cannot be opened fails as a wrong RA directory does.
    if (!lock.Take(work.At(SetupStage::kOpenTimelogBbs), answers.raDirectory + std::string(kSetupLockName),
                   kLockPatience)) {
      return ReportLockHeld(host.console, lock);
    }
    InitialiseFiles(work, answers.raDirectory, answers.settings, notes);
  } catch (const Failure& failure) {
    ShowNotes(host.console, notes);
    return HandleSetupFailure(host.console, work, answers.raDirectory, failure);
  }
  ShowNotes(host.console, notes);
  ShowSetupComplete(host.console);
  return kSetupCompleteStatus;
}

}  // namespace hg
