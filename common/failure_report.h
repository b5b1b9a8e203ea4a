// How both programs end a run that failed or could not start: a line on standard output,
// as the sysop has always seen it (the message of the failed step, the input-ended line, the
// lock line), then on standard error `<program>: <path>: <reason>`, the file's resolved
// name and the system's own reason or a text that names the value at fault. A run that goes
// on in an unusual way says so on standard error in the same form.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/failure.h"
#include "common/file_work.h"

namespace hg {

// The failure's reason, with whom the run works as when it switched to the board's owner
// and the system refused the operation: a sysop who is root would not see why otherwise.
std::string ReasonShown(const FileWork& work, const Failure& failure);

// Shows the failure's message and its reason, naming the file the failure is about.
void ReportStageFailure(Console& console, std::string_view program, const FileWork& work, const Failure& failure);

// Shows `line` on a line of its own and `<program>: <subject>: <reason>` on standard error.
void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason);

}  // namespace hg
