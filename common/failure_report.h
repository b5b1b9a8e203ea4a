// How both programs end a run that failed or could not start: a line on standard output,
// as the sysop has always seen it (a stage's message, the input-ended line, the lock line),
// then on standard error `<program>: <path>: <reason>`, the file as found on the disk and
// the system's own reason or a text that names the value at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/failure.h"
#include "common/files.h"

namespace hg {

// A stage's message and the name of the file it is about.
struct StageText {
  std::string_view message;
  std::string_view file;
};

// The text of stage `number`, counted from 1, in a program's table; a number outside the
// table, which no step sets, has the text of the first stage.
template <typename Stage, size_t kCount>
const StageText& StageTextOf(const StageText (&stages)[kCount], Stage stage) {
  const auto number = static_cast<int64_t>(stage);
  return stages[number >= 1 && number <= static_cast<int64_t>(kCount) ? number - 1 : 0];
}

// Drops every open file (a file being written leaves its target as it was) and shows the
// stage's message and the failure's reason. The reason names the failure's own file, else
// the stage's file as the run found it, else as it would be created in `directory`.
void ReportStageFailure(Console& console, FileTable& files, std::string_view program, const StageText& stage,
                        const std::string& directory, const Failure& failure);

// Shows `line` on a line of its own and `<program>: <subject>: <reason>` on standard error.
void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason);

}  // namespace hg
