#include "common/failure_report.h"

namespace hg {

void ReportStageFailure(Console& console, FileTable& files, std::string_view program, const StageText& stage,
                        const std::string& directory, const Failure& failure) {
  files.AbandonAll();
  const std::string path =
      failure.path().empty() ? files.FoundPath(stage.file, directory + std::string(stage.file)) : failure.path();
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
