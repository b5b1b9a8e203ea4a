#include "tests/support/fault_sweep.h"

#include "common/platform.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"

namespace hg::testing {

namespace {

// The file name after the directory; a temporary ".NAME.hgtmp" gives NAME.
std::string NameOf(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !platform::IsDirectorySeparator(path[start - 1])) --start;
  std::string name = path.substr(start);
  const std::string suffix = ".hgtmp";
  const bool temporary = name.size() > suffix.size() + 1 && name.front() == '.' &&
                         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  return temporary ? name.substr(1, name.size() - suffix.size() - 1) : name;
}

}  // namespace

FaultRun RunWithFault(const FileMap& start, int fail_at, const Program& program) {
  TempDir dir;
  for (const auto& [name, bytes] : start) dir.Write(name, bytes);
  const auto real = platform::MakeRealFileSystem();
  FaultyFileSystem faulty(*real, fail_at);
  RecordingFileSystem recording(faulty);
  FaultRun run;
  run.status = program(recording, dir.path(), run.transcript);
  for (size_t at = run.transcript.find(dir.path()); at != std::string::npos;
       at = run.transcript.find(dir.path(), at)) {
    run.transcript.replace(at, dir.path().size(), kDirectoryMark);
  }
  for (const std::string& operation : recording.operations()) {
    run.operations.push_back(KindOfOperation(operation) + " " + NameOf(operation.substr(operation.find(' ') + 1)));
  }
  for (const std::string& name : dir.Names()) run.files[name] = dir.Read(name);
  return run;
}

std::string FileOfOperation(const std::string& operation) { return operation.substr(operation.find(' ') + 1); }

std::string KindOfOperation(const std::string& operation) { return operation.substr(0, operation.find(' ')); }

}  // namespace hg::testing
