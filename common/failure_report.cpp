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

void NoteWritingInPlace(FileWork& work, Console& console, std::string_view program, const std::string& directory) {
  const std::string note = std::string(program) + ": " + directory + ": this directory refuses new files; writing in place";
  work.files().WhenWritingInPlace([&console, note] { console.WriteErrorLine(note); });
}

}  // namespace hg
