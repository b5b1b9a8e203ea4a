// The failure type of the maintenance run and the error stages that name the file operation
// under way. A step sets the stage immediately before the operation it names; when that
// operation fails, the stage selects the one message the sysop sees.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/failure.h"

namespace hg::maintenance {

using RunFailure = Failure;

inline constexpr int16_t kOpenControl = 1;
inline constexpr int16_t kReadControl = 2;
inline constexpr int16_t kOpenLimitsOld = 3;
inline constexpr int16_t kReadLimitsOld = 4;
inline constexpr int16_t kOpenTimelogOld = 5;
inline constexpr int16_t kReadTimelogOld = 6;
inline constexpr int16_t kOpenTimelogBbs = 7;
inline constexpr int16_t kReadTimelogBbs = 8;
inline constexpr int16_t kWriteTimelogOld = 9;
inline constexpr int16_t kOpenLimitsCtl = 10;
inline constexpr int16_t kWriteLimitsCtl = 11;
inline constexpr int16_t kWriteControl = 12;
inline constexpr int16_t kOpenReport = 13;
inline constexpr int16_t kWriteReport = 14;

// The message of a stage; a value outside 1 to 14 gives the message of stage 1.
std::string_view RunFailureMessage(int16_t stage);

}  // namespace hg::maintenance
