#include "setup/run_setup.h"

#include "setup/dialogue.h"
#include "setup/initialise.h"

namespace hg {

namespace {

// The dialogue fails only when console input ends.
int ReportInputEnded(Console& console) {
  WriteLineAlone(console, kSetupInputEnded);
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
  FileTable files(host.fs);
  int16_t stage = 0;
  try {
    InitialiseFiles(files, answers.raDirectory, answers.settings, stage);
  } catch (const SetupFailure&) {
    return HandleSetupFailure(files, host.console, stage);
  }
  ShowSetupComplete(host.console);
  return kSetupCompleteStatus;
}

}  // namespace hg
