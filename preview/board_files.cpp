/*
 * Gathers one board's settings, LIMITS.OLD lines and hourly call counts into a BoardFiles, in a
 * fixed order. The control file comes first because its delete switch decides whether TIMELOG.BBS
 * is read at all. When it is not, ReadCurrentLog can fill that gap later on the same object. Each
 * step runs inside About, so a failure is tied to the file being read.
 */
#include "preview/board_files.h"

#include "common/failure.h"
#include "common/files.h"
#include "common/read_limits.h"
#include "maintenance/control.h"
#include "maintenance/limits.h"
#include "maintenance/usage.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

// A missing log is what a run creates empty: it counts no calls.
HourCounts CountsOrEmpty(FileWork& work, const std::string& path, const char* name, BoardFiles& board,
                         std::vector<std::string>& notes) {
  const std::optional<HourCounts> counts = About(path, [&] { return ReadLogCounts(work, path, notes); });
  if (counts) return *counts;
  board.missingLogs.emplace_back(name);
  return HourCounts{};
}

}  // namespace

BoardFiles ReadBoardFiles(FileWork& work, const std::string& directory, std::vector<std::string>& notes) {
  BoardFiles board;
  board.paths = BoardPathsIn(directory);
  FileTable& files = work.files();

  board.settings = About(board.paths.control, [&] { return maintenance::ReadControl(files, board.paths.control); });

  // LIMITS.OLD is read twice from its start: the first pass only counts lines and adds notes, the
  // second reads exactly that many. The first reader is spent by then, hence the second open.
  About(board.paths.limitsOld, [&] {
    TextReader counted = files.Read(board.paths.limitsOld, kLimitsOldLimits, {}, {});
    board.limitsOldPath = counted.path();
    const int16_t line_count = maintenance::CountLines(counted, notes);
    counted.Close();
    TextReader limits_old = files.Read(board.paths.limitsOld, kLimitsOldLimits, {}, {});
    board.limitsLines = maintenance::ReadLines(limits_old, line_count);
    limits_old.Close();
  });

  board.counts = CountsOrEmpty(work, board.paths.timelogOld, "TIMELOG.OLD", board, notes);
  // The settings must already be loaded here. Where TIMELOG.OLD has 10 calls for an hour, 25 in
  // TIMELOG.BBS counts as 15, but 4 counts as 10.
  if (maintenance::CountsCurrentLog(board.settings.deleteSwitch)) {
    board.currentLog = CountsOrEmpty(work, board.paths.timelogBbs, "TIMELOG.BBS", board, notes);
    board.counts = maintenance::GrowthWherePositive(board.counts, *board.currentLog);
  }
  return board;
}

void ReadCurrentLog(FileWork& work, BoardFiles& board) {
  // A second read would replace counts that are already in use, so a filled currentLog is kept.
  if (board.currentLog) return;
  std::vector<std::string> unnoted;
  board.currentLog = About(board.paths.timelogBbs, [&] {
    return ReadLogCounts(work, board.paths.timelogBbs, unnoted).value_or(HourCounts{});
  });
}

std::optional<HourCounts> ReadLogCounts(FileWork& work, const std::string& path,
                                        std::vector<std::string>& notes) {
  // A missing log returns before anything is opened, leaving each caller to decide what it means.
  if (KindOf(work.fs(), work.names().Resolve(path)) == FileKind::kMissing) return std::nullopt;
  ByteFile file = work.files().ReadBytes(path, {}, {});
  const LogHours hours = ReadLogHours(file);
  if (std::optional<std::string> note = ShortLogNote(hours, file.path())) {
    notes.push_back(std::move(*note));
  }
  file.Close();
  return hours.counts;
}

// A look that fails tells nothing: no hint is given.
bool LacksControlFile(FileSystem& fs, const std::string& directory) {
  try {
    // The directory is checked first, so a directory that does not exist gives false, not a
    // missing control file.
    return KindOf(fs, directory) == FileKind::kDirectory &&
           KindOf(fs, ResolveFileName(fs, BoardPathsIn(directory).control)) == FileKind::kMissing;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace hg::preview
