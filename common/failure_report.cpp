/*
 * Builds the two lines that end a failed run; ReportStageFailure takes the parts out of a Failure
 * and hands them to ReportStop.
 */
#include "common/failure_report.h"

#include <string>

#include "common/platform.h"

namespace hg {

std::string ReasonShown(const FileWork& work, const Failure& failure) {
  // The account is added only when workingAs is set and the code is a permission refusal; other
  // reasons pass unchanged.
  if (work.workingAs().empty() || !platform::IsPermissionRefusal(failure.code())) return failure.reason();
  return failure.reason() + " (" + work.workingAs() + ")";
}

void ReportStageFailure(Console& console, std::string_view program, const FileWork& work, const Failure& failure) {
  ReportStop(console, failure.stage().message, program, failure.path(), ReasonShown(work, failure));
}

void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason) {
  WriteLineAlone(console, line);
  std::string error(program);
  error.append(": ").append(subject).append(": ").append(reason);
  console.WriteErrorLine(error);
}

}  // namespace hg
