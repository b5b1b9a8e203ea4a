#include "common/failure_report.h"

#include <string>

#include "common/exit_status.h"
#include "common/platform.h"

namespace hg {

std::string ReasonShown(const FileWork& work, const Failure& failure) {
  if (work.workingAs().empty() || !platform::IsPermissionRefusal(failure.reason())) return failure.reason();
  return failure.reason() + " (" + work.workingAs() + ")";
}

void ReportStageFailure(Console& console, std::string_view program, const FileWork& work, const Failure& failure) {
  ReportStop(console, failure.stage().message, program, failure.path(), ReasonShown(work, failure));
}

int ReportRefusal(Console& console, std::string_view program, const Stage& stage, std::string_view directory,
                  std::string_view refusal) {
  ReportStop(console, stage.message, program, directory, refusal);
  return kExitFailure;
}

int ReportLockHeld(Console& console, std::string_view line, std::string_view program, const BoardLock& lock) {
  ReportStop(console, line, program, lock.path(), kLockHeldReason);
  return kExitFailure;
}

void NoteLockWait(BoardLock& lock, Console& console, std::string_view program) {
  lock.WhenWaiting([&lock, &console, program] {
    console.WriteErrorLine(std::string(program) + ": " + lock.path() + ": " + std::string(kLockWaitReason));
  });
}

void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason) {
  WriteLineAlone(console, line);
  std::string error(program);
  error.append(": ").append(subject).append(": ").append(reason);
  console.WriteErrorLine(error);
}

void NoteWritingInPlace(FileWork& work, Console& console, std::string_view program, const std::string& directory) {
  const std::string note = std::string(program) + ": " + directory + ": this directory refuses new files; writing in place";
  work.files().WhenWritingInPlace([&console, note] { console.WriteErrorLine(note); });
}

}  // namespace hg
