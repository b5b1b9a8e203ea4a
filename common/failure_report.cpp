#include "common/failure_report.h"

#include <string>

namespace hg {

void ReportStageFailure(Console& console, std::string_view program, const FileWork& work, const Failure& failure) {
  ReportStop(console, work.stage().message, program, work.FileOf(failure), failure.reason());
}

void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason) {
  WriteLineAlone(console, line);
  std::string error(program);
  error.append(": ").append(subject).append(": ").append(reason);
  console.WriteErrorLine(error);
}

}  // namespace hg
