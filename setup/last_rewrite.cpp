#include "setup/last_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/change_line.h"
#include "common/directory_sync.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/limits_lines.h"
#include "common/read_limits.h"
#include "common/text_file.h"

namespace hg::setup {

namespace {

constexpr size_t kRangeLine = 5;  // of HOURGATE.TXT: the change line and the range

// The change that HOURGATE.TXT reports; nothing when its fifth line is no change line.
std::optional<int16_t> ReportedChangeOf(FileTable& files, const std::string& report) {
  TextReader& file = files.OpenRead(report, kReportLimits);
  std::optional<int16_t> change;
  for (size_t line = 1; line <= kRangeLine && !AtEnd(file); ++line) {
    const std::string text = ReadLine(file);
    if (line == kRangeLine) change = ReportedChange(text);
  }
  files.CloseAll();
  return change;
}

// The rewrites of limits.old at `change`, with the K-byte words kept and recomputed, when
// HOURGATE could make them: not more lines than a 16-bit count holds, at least one level;
// else none. Fails as the rewrite would, on a time word beyond 16 bits.
std::vector<std::vector<std::string>> RewritesOf(FileTable& files, const std::string& limits_old, int16_t change) {
  TextReader& file = files.OpenRead(limits_old, kLimitsOldLimits);
  std::vector<std::string> kept;
  std::vector<std::string> recomputed;
  LimitsRewriter keeping(change, 0);
  LimitsRewriter recomputing(change, 1);
  bool levels = false;
  // Each line is rebuilt in one buffer, then kept in a string of its own length: a line
  // grown where it is kept would hold up to twice its room.
  std::string rebuilt;
  const auto keep = [&rebuilt](LimitsRewriter& rewriter, std::string_view line, std::vector<std::string>& lines) {
    rebuilt.clear();
    const LineTimes times = rewriter.Append(line, rebuilt);
    lines.push_back(rebuilt);
    return times;
  };
  WalkLines(file, [&](std::string_view line) {
    levels = keep(keeping, line, kept).kind == LineKind::kLevel || levels;
    keep(recomputing, line, recomputed);
    return kept.size() <= kMostLimitsLines;
  });
  files.CloseAll();
  if (!levels || kept.size() > kMostLimitsLines) return {};
  // Moved in one by one: a list of the two would be copied.
  std::vector<std::vector<std::string>> rewrites;
  rewrites.reserve(2);
  rewrites.push_back(std::move(kept));
  rewrites.push_back(std::move(recomputed));
  return rewrites;
}

}  // namespace

LastRewriteSearch LookForLastRewrite(FileWork& work, const std::string& report, const std::string& limits_old) {
  // Only read: nothing is put in place, so there is no directory to force.
  UnsyncedDirectories unsynced;
  FileTable files(work.fs(), work.names(), unsynced);
  LastRewriteSearch search;
  // A look, not a step of the setup: whatever fails here leaves nothing to compare with.
  try {
    const std::optional<int16_t> change = ReportedChangeOf(files, report);
    if (change) search.candidates = RewritesOf(files, limits_old, *change);
  } catch (const Failure&) {
    // no candidate
  }
  return search;
}

void CompareLine(LastRewriteSearch& search, std::string_view line) {
  const size_t index = search.compared++;
  std::erase_if(search.candidates, [&](const std::vector<std::string>& candidate) {
    return index >= candidate.size() || candidate[index] != line;
  });
}

bool FoundLastRewrite(const LastRewriteSearch& search) {
  return std::any_of(search.candidates.begin(), search.candidates.end(),
                     [&](const std::vector<std::string>& candidate) { return candidate.size() == search.compared; });
}

}  // namespace hg::setup
