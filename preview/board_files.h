// The files of an RA directory as a run of HOURGATE would find them, read without creating,
// changing or deleting anything: the control file, the lines of LIMITS.OLD and the calls
// counted per hour from the activity logs. A missing activity log counts as the empty one
// that a run would create in its place.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/activity_record.h"
#include "common/board_paths.h"
#include "common/control_file.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/file_work.h"

namespace hg::preview {

struct BoardFiles {
  BoardPaths paths;
  ControlSettings settings;
  std::vector<std::string> limitsLines;  // LIMITS.OLD as read
  std::string limitsOldPath;             // its resolved name
  HourCounts counts{};                   // what a run counts, hour by hour
  std::optional<HourCounts> currentLog;  // TIMELOG.BBS's counts (0 when missing), once read
  std::vector<std::string> missingLogs;  // the activity logs counted as empty, by name
};

// Runs `read`, a step of the preview about the file at `path`: a failure that names no file
// of its own names that one, as spelt for the run, and memory run out makes it too large.
template <typename Read>
decltype(auto) About(const std::string& path, Read&& read) {
  try {
    return DecideUnder(Stage{}, path, read);
  } catch (const std::bad_alloc&) {
    FailOn(path, "too large to hold in memory");
  }
}

// Reads the files in the order a run does, each step about its file (About). Odd input that a run reads on
// through adds a line to `notes` as it is read, so that a later failure does not hide it.
BoardFiles ReadBoardFiles(FileWork& work, const std::string& directory, std::vector<std::string>& notes);

// Reads TIMELOG.BBS's counts when ReadBoardFiles has not (the delete switch on): the record
// that a run beginning a new period copies into TIMELOG.OLD. A run notes nothing of it then.
void ReadCurrentLog(FileWork& work, BoardFiles& board);

// The counts of an activity log opened for reading only, with the note of a run on a short
// one; nothing when there is no such file.
std::optional<HourCounts> ReadLogCounts(FileWork& work, const std::string& path,
                                        std::vector<std::string>& notes);

// The directory is there but holds no control file: the board was never set up.
bool LacksControlFile(FileSystem& fs, const std::string& directory);

}  // namespace hg::preview
