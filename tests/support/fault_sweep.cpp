#include "tests/support/fault_sweep.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/file_names.h"
#include "common/platform.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"

namespace hg::test {

namespace {

constexpr std::string_view kTemporarySuffix = ".hgtmp";

// The file name after the directory; a temporary ".NAME.hgtmp" gives NAME, except for the
// look for a leftover temporary (`kind`), which keeps the temporary's name.
std::string NameOf(const std::string& operation, const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !platform::IsDirectorySeparator(path[start - 1])) --start;
  std::string name = path.substr(start);
  const bool temporary = name.size() > kTemporarySuffix.size() + 1 && name.front() == '.' &&
                         name.ends_with(kTemporarySuffix) && operation != "kind";
  return temporary ? name.substr(1, name.size() - kTemporarySuffix.size() - 1) : name;
}

// The operation ("<operation> <file name>") with its file name in capitals, a temporary's
// suffix kept, so that the runs over boards of either spelling read alike.
std::string OperationInCapitals(const std::string& operation) {
  const size_t name = operation.find(' ') + 1;
  const size_t end = operation.ends_with(kTemporarySuffix) ? operation.size() - kTemporarySuffix.size() : operation.size();
  return operation.substr(0, name) + hg::InCapitals(operation.substr(name, end - name)) + operation.substr(end);
}

// The operation kind ("write", "open-read", ...).
std::string KindOfOperation(const std::string& operation) { return operation.substr(0, operation.find(' ')); }

}  // namespace

FaultRun RunWithFault(const FileMap& start, int fail_at, const Program& program) {
  TempDir dir;
  for (const auto& [name, bytes] : start) dir.Write(name, bytes);
  const auto real = platform::MakeRealFileSystem();
  FaultyFileSystem faulty(*real, fail_at);
  RecordingFileSystem recording(faulty);
  FaultRun run;
  run.status = program(recording, dir.path(), run.transcript, run.errors);
  for (std::string* text : {&run.transcript, &run.errors}) {
    for (size_t at = text->find(dir.path()); at != std::string::npos; at = text->find(dir.path(), at)) {
      text->replace(at, dir.path().size(), kDirectoryMark);
    }
  }
  for (const std::string& operation : recording.operations()) {
    const std::string kind = KindOfOperation(operation);
    run.operations.push_back(kind + " " + NameOf(kind, operation.substr(operation.find(' ') + 1)));
  }
  for (const std::string& name : dir.Names()) run.files[name] = dir.Read(name);
  return run;
}

std::vector<std::string> WithoutRepeats(const std::vector<std::string>& operations) {
  std::vector<std::string> kept;
  // Only neighbours are merged, so a later return to the same file stays visible. Positions in the
  // shortened list no longer match `fail_at`.
  std::unique_copy(operations.begin(), operations.end(), std::back_inserter(kept));
  return kept;
}

bool SameOperationsUpTo(const FaultRun& run, const FaultRun& clean, int n) {
  const auto count = static_cast<size_t>(n);
  return run.operations.size() >= count && clean.operations.size() >= count &&
         std::equal(run.operations.begin(), run.operations.begin() + n, clean.operations.begin());
}

int PositionOf(const FaultRun& run, const std::string& operation) {
  const auto found = std::find(run.operations.begin(), run.operations.end(), operation);
  return found == run.operations.end() ? 0 : static_cast<int>(found - run.operations.begin()) + 1;
}

int LastPositionOf(const FaultRun& run, const std::string& operation) {
  const auto found = std::find(run.operations.rbegin(), run.operations.rend(), operation);
  // The distance to rend is already 1-based: a last match at index 3 gives 4.
  return found == run.operations.rend() ? 0 : static_cast<int>(run.operations.rend() - found);
}

bool ChangedSinceDirectorySync(const FaultRun& clean, int fail_at) {
  bool changed = false;
  for (int at = 0; at < fail_at - 1; ++at) {
    const std::string kind = KindOfOperation(clean.operations[static_cast<size_t>(at)]);
    if (kind == "sync-directory") changed = false;
    if (kind == "rename" || kind == "remove") changed = true;
  }
  return changed;
}

long DirectorySyncsAfter(const FaultRun& run, int fail_at) {
  const auto from = run.operations.begin() + std::min<ptrdiff_t>(fail_at, static_cast<ptrdiff_t>(run.operations.size()));
  return std::count_if(from, run.operations.end(),
                       [](const std::string& operation) { return KindOfOperation(operation) == "sync-directory"; });
}

std::string ReasonLineOf(const std::string& program, const std::string& operation) {
  return program + ": " + kDirectoryMark + operation.substr(operation.find(' ') + 1) + ": injected fault\n";
}

FileMap SpeltAs(const FileMap& files, Spelling spelling) {
  FileMap spelt;
  for (const auto& [name, bytes] : files) {
    spelt[spelling == Spelling::kCapitals ? hg::InCapitals(name) : InLowerCase(name)] = bytes;
  }
  return spelt;
}

std::string SuffixOf(Spelling spelling) { return spelling == Spelling::kLowerCase ? "LowerCase" : ""; }

FaultRun InCapitals(FaultRun run) {
  for (std::string& operation : run.operations) operation = OperationInCapitals(operation);
  run.files = SpeltAs(run.files, Spelling::kCapitals);
  return run;
}

std::string LargeLimitsFile() {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "10 60 100 200 400 800 1600\r\n";
  return lines;
}

}  // namespace hg::test
