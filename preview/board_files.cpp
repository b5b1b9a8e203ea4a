#include "preview/board_files.h"

#include "common/failure.h"
#include "common/files.h"
#include "maintenance/limits.h"
#include "maintenance/run_driver.h"
#include "maintenance/usage.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

[[noreturn]] void FailOn(const std::string& path, const IoStatus& status) {
  Fail(Cat({path, ": ", status.error}));
}

// A missing log is what a run creates empty: it counts no calls.
HourCounts CountsOrEmpty(FileSystem& fs, const std::string& path, const char* name,
                         BoardFiles& board) {
  const std::optional<HourCounts> counts = ReadLogCounts(fs, path);
  if (counts) return *counts;
  board.missingLogs.emplace_back(name);
  return HourCounts{};
}

}  // namespace

BoardFiles ReadBoardFiles(FileSystem& fs, const std::string& directory, std::string& reading) {
  BoardFiles board;
  board.paths = maintenance::BuildRunPaths(directory);
  FileTable files(fs);
  int16_t stage = 0;  // the stages of a run select its messages; they have none here

  reading = board.paths.control;
  board.settings = maintenance::LoadControl(files, board.paths.control, stage);

  reading = board.paths.limitsOld;
  const int16_t line_count = maintenance::CountLimitsLines(files, board.paths.limitsOld, stage);
  board.limitsLines = maintenance::ReadLimitsLines(files, board.paths.limitsOld, line_count, stage);

  reading = board.paths.timelogOld;
  board.counts = CountsOrEmpty(fs, board.paths.timelogOld, "TIMELOG.OLD", board);
  if (maintenance::CountsCurrentLog(board.settings.deleteSwitch)) {
    reading = board.paths.timelogBbs;
    board.counts = maintenance::GrowthWherePositive(
        board.counts, CountsOrEmpty(fs, board.paths.timelogBbs, "TIMELOG.BBS", board));
  }
  return board;
}

std::optional<HourCounts> ReadLogCounts(FileSystem& fs, const std::string& path) {
  const std::string actual = ResolveFileName(fs, path);
  FileHandle handle = -1;
  const IoStatus opened = fs.Open(actual, Access::kRead, false, handle);
  if (!opened.ok()) {
    if (fs.Kind(actual) == FileKind::kMissing) return std::nullopt;
    FailOn(actual, opened);
  }
  ActivityRecord record{};  // bytes a short log does not hold count as 0
  size_t got = 0;
  const IoStatus read = fs.Read(handle, 0, record.data(), record.size(), got);
  const IoStatus closed = fs.Close(handle);
  if (!read.ok()) FailOn(actual, read);
  if (!closed.ok()) FailOn(actual, closed);
  return HourCountsOf(record);
}

bool LacksControlFile(FileSystem& fs, const std::string& directory) {
  return fs.Kind(directory) == FileKind::kDirectory &&
         fs.Kind(ResolveFileName(fs, maintenance::BuildRunPaths(directory).control)) ==
             FileKind::kMissing;
}

}  // namespace hg::preview
