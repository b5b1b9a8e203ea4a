// The error stages of the maintenance run. Each names the file operation under way and
// selects the one message the sysop sees when that operation fails.
#pragma once

#include <cstdint>

#include "common/failure_report.h"
#include "common/file_work.h"

namespace hg::maintenance {

enum class RunStage : int16_t {
  kNone = 0,  // before the failure handler is in force
  kOpenControl = 1,
  kReadControl = 2,
  kOpenLimitsOld = 3,
  kReadLimitsOld = 4,
  kOpenTimelogOld = 5,
  kReadTimelogOld = 6,
  kOpenTimelogBbs = 7,
  kReadTimelogBbs = 8,
  kWriteTimelogOld = 9,
  kOpenLimitsCtl = 10,
  kWriteLimitsCtl = 11,
  kWriteControl = 12,
  kOpenReport = 13,
  kWriteReport = 14,
};

using RunWork = FileWork<RunStage>;

// The message of a stage and the file it is about; a stage outside 1 to 14 has those of
// stage 1.
const StageText& RunStageText(RunStage stage);

}  // namespace hg::maintenance
