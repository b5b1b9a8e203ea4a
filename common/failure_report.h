// How both programs end a run that failed or could not start: a line on standard output,
// as the sysop has always seen it (a stage's message, the input-ended line, the lock line),
// then on standard error `<program>: <path>: <reason>`, the file as found on the disk and
// the system's own reason or a text that names the value at fault. A run that goes on in an
// unusual way says so on standard error in the same form.
#pragma once

#include <string>
#include <string_view>

#include "common/board_lock.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/file_work.h"

namespace hg {

// The failure's reason, with whom the run works as when it switched to the board's owner
// and the system refused the operation: a sysop who is root would not see why otherwise.
std::string ReasonShown(const FileWork& work, const Failure& failure);

// Shows the failure's message and its reason, naming the file the failure is about.
void ReportStageFailure(Console& console, std::string_view program, const FileWork& work, const Failure& failure);

// Shows that the run may not work on the board at `directory`, as whom it would have to
// work: the message of `stage`, then the refusal. Gives the exit status of a run that failed.
int ReportRefusal(Console& console, std::string_view program, const Stage& stage, std::string_view directory,
                  std::string_view refusal);

// Shows `line`, the program's words for a board whose lock another run held all the while
// this one waited, and names the lock file. Gives the exit status of a run that failed.
int ReportLockHeld(Console& console, std::string_view line, std::string_view program, const BoardLock& lock);

// Has `lock` say once, on standard error, that the run waits for another run's lock.
void NoteLockWait(BoardLock& lock, Console& console, std::string_view program);

// Shows `line` on a line of its own and `<program>: <subject>: <reason>` on standard error.
void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason);

// Has the run say once, on standard error, when it first writes a file in place because the
// RA directory `directory` refuses new files.
void NoteWritingInPlace(FileWork& work, Console& console, std::string_view program, const std::string& directory);

}  // namespace hg
