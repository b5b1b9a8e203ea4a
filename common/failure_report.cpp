#include "common/failure_report.h"

namespace hg {

void ReportStageFailure(Console& console, std::string_view program, const Stage& stage,
                        const std::string& stage_path, const Failure& failure) {
  const std::string& path = failure.path().empty() ? stage_path : failure.path();
  ReportStop(console, stage.message, program, path, failure.reason());
}

void ReportStop(Console& console, std::string_view line, std::string_view program, std::string_view subject,
                std::string_view reason) {
  WriteLineAlone(console, line);
  std::string error(program);
  error.append(": ").append(subject).append(": ").append(reason);
  console.WriteErrorLine(error);
}

}  // namespace hg
