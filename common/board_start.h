// The start of HOURGATE's and HGSETUP's file work on a board, in two calls so that a program
// may look at the board between them: enter the board, then take its lock. Each call stops
// the run with the program's own lines when the board refuses it, and fails under the
// program's open message.
#pragma once

#include <string>
#include <string_view>

#include "common/board_lock.h"
#include "common/failure.h"
#include "common/file_work.h"
#include "common/host.h"

namespace hg {

// A program's words for the start on a board.
struct StartWords {
  std::string_view program;
  // The line of a refusal to work on the board, and of a failure to open the board, to open
  // or make its lock file or to lock it, with the file such a failure names when it names
  // none of its own.
  StepShown open;
  // The line shown when another run held the lock all the while this one waited.
  std::string_view lockHeld;
};

// Where a start call leaves the run: going on, or stopped with its lines shown.
enum class BoardStart { kGoOn, kRefused, kLockHeld };

// Flushes the console, so that what it showed reaches its pipe or file before the file work
// that may be killed; opens the RA directory `directory` and works as its owner (see
// EnterBoard), or shows the refusal; then has the run say on standard error when it first
// writes a file in place.
BoardStart EnterBoardAs(Host& host, FileWork& work, const std::string& directory, const StartWords& words);

// Takes `lock` on the lock file at `path` (see BoardLock::Take, `made_beside` too), saying on
// standard error when it waits; shows the held line when another run held it all along.
BoardStart TakeBoardLock(Host& host, FileWork& work, BoardLock& lock, const std::string& path,
                         const StartWords& words, const std::string& made_beside = {});

}  // namespace hg
