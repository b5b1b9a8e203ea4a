#include "setup/run_setup.h"

#include <string>
#include <vector>

#include "common/activity_record.h"
#include "common/board_lock.h"
#include "common/board_paths.h"
#include "common/board_start.h"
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

// LIMITS.CTL read whole with the checks of the copy before any file is opened or created,
// so that a folder that is not RA's, or limits HOURGATE could not rewrite, is left as it
// was. The notes of its lines are this read's.
void CheckLimitsCtl(FileWork& work, const std::string& path, std::vector<std::string>& notes) {
  TextReader limits_ctl = OpenLimitsCtl(work, path);
  ReadLimitsCtl(limits_ctl, notes);
  limits_ctl.Close();
}

// Each note on a line of standard error.
void ShowNotes(Console& console, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) console.WriteErrorLine(std::string(kSetupProgram) + ": " + note);
}

}  // namespace

int HandleSetupFailure(Console& console, FileWork& work, const Failure& failure) {
  console.Flush();
  work.SyncChanges();
  ReportStageFailure(console, kSetupProgram, work, failure);
  return kExitFailure;
}

int RunSetup(Host& host) {
  SetupAnswers answers;
  try {
    answers = SetupDialogue(host.console);
  } catch (const Failure&) {
    return ReportInputEnded(host.console);
  }
  BoardLock lock;  // released after the files are closed
  FileWork work(host.fs);
  std::vector<std::string> notes;
  try {
    // Setup spells the files it creates in lower case, the lock file too.
    const BoardPaths paths = LowerCaseBoardPathsIn(answers.raDirectory);
    // A directory or lock file that cannot be opened, or a board setup may not work on,
    // fails as a wrong RA directory does.
    const StartWords start{kSetupProgram, {kOpenTimelogBbs, paths.timelogBbs}, kSetupLockHeld};
    // The start flushes the dialogue's last answer to the console's pipe or file before the
    // file work that may be killed.
    if (EnterBoardAs(host, work, answers.raDirectory, start) != BoardStart::kGoOn) return kExitFailure;
    CheckLimitsCtl(work, paths.limitsCtl, notes);
    if (TakeBoardLock(host, work, lock, paths.lock, start) != BoardStart::kGoOn) return kExitFailure;
    InitialiseFiles(work, answers.raDirectory, answers.settings, notes);
  } catch (const Failure& failure) {
    ShowNotes(host.console, notes);
    return HandleSetupFailure(host.console, work, failure);
  }
  // The completion screen clears the screen: the notes come after it, where they stay.
  ShowSetupComplete(host.console);
  ShowNotes(host.console, notes);
  return kExitSuccess;
}

}  // namespace hg::setup
