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

[[noreturn]] void FailToOpen(FileSystem& fs, const std::string& path, const IoStatus& status) {
  if (fs.Kind(path) != FileKind::kMissing) FailOn(path, status);
  Fail(Cat({path, ": ", status.error,
            " (a run of HOURGATE would create it empty and count no calls from it)"}));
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
  board.counts = ReadLogCounts(fs, board.paths.timelogOld);
  if (maintenance::CountsCurrentLog(board.settings.deleteSwitch)) {
    reading = board.paths.timelogBbs;
    board.counts =
        maintenance::GrowthWherePositive(board.counts, ReadLogCounts(fs, board.paths.timelogBbs));
  }
  return board;
}

HourCounts ReadLogCounts(FileSystem& fs, const std::string& path) {
  const std::string actual = ResolveFileName(fs, path);
  FileHandle handle = -1;
  const IoStatus opened = fs.Open(actual, Access::kRead, false, handle);
  if (!opened.ok()) FailToOpen(fs, actual, opened);
  ActivityRecord record{};  // bytes a short log does not hold count as 0
  size_t got = 0;
  const IoStatus read = fs.Read(handle, 0, record.data(), record.size(), got);
  const IoStatus closed = fs.Close(handle);
  if (!read.ok()) FailOn(actual, read);
  if (!closed.ok()) FailOn(actual, closed);
  return HourCountsOf(record);
}

}  // namespace hg::preview
