// The error stages of setup. Each names the file operation under way and selects the one
// message the sysop sees when that operation fails.
#pragma once

#include <cstdint>

#include "common/failure_report.h"
#include "common/file_work.h"

namespace hg::setup {

enum class SetupStage : int16_t {
  kNone = 0,  // before the file work begins
  kOpenTimelogBbs = 1,
  kOpenTimelogOld = 2,
  kReadTimelogBbs = 3,
  kWriteTimelogOld = 4,
  kOpenLimitsOld = 5,
  kOpenLimitsCtl = 6,
  kReadLimitsCtl = 7,
  kWriteLimitsOld = 8,
  kOpenControl = 9,
  kWriteControl = 10,
};

using SetupWork = FileWork<SetupStage>;

// The message of a stage and the file it is about; a stage outside 1 to 10 has those of
// stage 1.
const StageText& SetupStageText(SetupStage stage);

}  // namespace hg::setup
