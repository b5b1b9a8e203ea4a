#include "common/board_start.h"

#include <optional>

#include "common/board_identity.h"
#include "common/failure_report.h"
#include "common/refusal.h"

namespace hg {

namespace {

void ShowRefusal(Console& console, std::string_view line, std::string_view program, const Refusal& refusal) {
  ReportStop(console, line, program, refusal.subject, refusal.reason);
}

// Has the run say once, on standard error, when it first writes a file in place because the
// RA directory `directory` refuses new files.
void NoteWritingInPlace(FileWork& work, Console& console, std::string_view program, const std::string& directory) {
  const std::string note = std::string(program) + ": " + directory + ": this directory refuses new files; writing in place";
  work.files().WhenWritingInPlace([&console, note] { console.WriteErrorLine(note); });
}

// Has `lock` say once, on standard error, that the run waits for another run's lock.
void NoteLockWait(BoardLock& lock, Console& console, std::string_view program) {
  lock.WhenWaiting([&console, program](const std::string& path) {
    console.WriteErrorLine(std::string(program) + ": " + path + ": " + std::string(kLockWaitReason));
  });
}

}  // namespace

BoardStart EnterBoardAs(Host& host, FileWork& work, const std::string& directory, const StartWords& words) {
  host.console.Flush();
  // The board, the lock file and their names have no message of their own.
  const std::optional<Refusal> refusal = DecideUnder(words.open.stage, words.open.path,
                                                     [&] { return EnterBoard(host, work, directory, words.program); });
  if (refusal) {
    ShowRefusal(host.console, words.open.stage.message, words.program, *refusal);
    return BoardStart::kRefused;
  }
  NoteWritingInPlace(work, host.console, words.program, directory);
  return BoardStart::kGoOn;
}

BoardStart TakeBoardLock(Host& host, FileWork& work, BoardLock& lock, const std::string& path,
                         const StartWords& words, const std::string& made_beside) {
  NoteLockWait(lock, host.console, words.program);
  const std::optional<Refusal> held = DecideUnder(words.open.stage, words.open.path, [&] {
    return lock.Take(work.fs(), work.names(), path, kLockPatience, made_beside);
  });
  if (held) {
    ShowRefusal(host.console, words.lockHeld, words.program, *held);
    return BoardStart::kLockHeld;
  }
  return BoardStart::kGoOn;
}

}  // namespace hg
