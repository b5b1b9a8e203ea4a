#include "setup/last_rewrite.h"

#include <cstdint>
#include <optional>

#include "common/change_line.h"
#include "common/failure.h"
#include "common/text_file.h"

namespace hg::setup {

namespace {

constexpr size_t kRangeLine = 5;  // of HOURGATE.TXT: the change line and the range

// The change that HOURGATE.TXT reports; nothing when its fifth line is no change line.
std::optional<int16_t> ReportedChangeOf(FileTable& files, const std::string& report) {
  TextReader& file = files.OpenRead(report);
  std::optional<int16_t> change;
  for (size_t line = 1; line <= kRangeLine && !AtEnd(file); ++line) {
    const std::string text = ReadLine(file);
    if (line == kRangeLine) change = ReportedChange(text);
  }
  files.CloseAll();
  return change;
}

// The lines of limits.old when HOURGATE could rewrite it: not more than a 16-bit count
// holds, at least one level, every time word within 16 bits; else none. Fails as the
// rewrite would, on a time word beyond 16 bits.
std::vector<std::string> RewritableLines(FileTable& files, const std::string& limits_old, int16_t change) {
  TextReader& file = files.OpenRead(limits_old);
  std::vector<std::string> lines;
  bool levels = false;
  LimitsRewriter rewriter(change, 0);
  std::string rebuilt;
  WalkLines(file, [&](std::string_view line) {
    lines.emplace_back(line);
    levels = levels || HoldsWord(line);
    rebuilt.clear();
    rewriter.Append(line, rebuilt);
    return lines.size() <= kMostLimitsLines;
  });
  files.CloseAll();
  if (!levels || lines.size() > kMostLimitsLines) lines.clear();
  return lines;
}

}  // namespace

LastRewriteSearch LookForLastRewrite(FileTable& files, const std::string& report, const std::string& limits_old) {
  LastRewriteSearch search;
  // A look, not a step of the setup: whatever fails here leaves nothing to compare with.
  try {
    const std::optional<int16_t> change = ReportedChangeOf(files, report);
    if (!change) return search;
    search.limitsOld = RewritableLines(files, limits_old, *change);
    if (search.limitsOld.empty()) return search;
    search.candidates = {RewriteCandidate{LimitsRewriter(*change, 0)}, RewriteCandidate{LimitsRewriter(*change, 1)}};
  } catch (const Failure&) {
    files.AbandonAll();
    search.limitsOld.clear();
  }
  return search;
}

void CompareLine(LastRewriteSearch& search, std::string_view line) {
  const size_t index = search.compared++;
  std::string rebuilt;
  for (RewriteCandidate& candidate : search.candidates) {
    if (!candidate.alike) continue;
    if (index >= search.limitsOld.size()) {
      candidate.alike = false;
      continue;
    }
    candidate.rewriter.Append(search.limitsOld[index], rebuilt);
    candidate.alike = rebuilt == line;
    rebuilt.clear();
  }
}

bool FoundLastRewrite(const LastRewriteSearch& search) {
  if (search.compared != search.limitsOld.size()) return false;
  for (const RewriteCandidate& candidate : search.candidates) {
    if (candidate.alike) return true;
  }
  return false;
}

}  // namespace hg::setup
