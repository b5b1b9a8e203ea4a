#include "setup/last_rewrite.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "common/change_line.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/limits_lines.h"
#include "common/read_limits.h"
#include "common/text_file.h"

namespace hg::setup {

namespace {

constexpr size_t kRangeLine = 5;  // of HOURGATE.TXT: the change line and the range
// Hashes the words of a line, so that lines of the same words meet in one bucket.
struct WordsHash {
  size_t operator()(std::string_view line) const {
    size_t hash = 0;
    size_t pos = 0;
    for (std::string_view word = NextWord(line, pos); !word.empty(); word = NextWord(line, pos)) {
      hash = hash * 1000003 ^ std::hash<std::string_view>{}(word);
    }
    return hash;
  }
};

struct WordsEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameWords(a, b); }
};

// The lines of LIMITS.CTL that have the same words, and the last rewrite that met them.
struct Alike {
  std::vector<size_t> lines;
  int rewrite = -1;
};

// The lines of LIMITS.CTL by their words; the keys are views of `limits_ctl`.
using LinesByWords = std::unordered_map<std::string_view, Alike, WordsHash, WordsEqual>;

LinesByWords ByWords(const std::vector<std::string>& limits_ctl) {
  LinesByWords lines;
  for (size_t i = 0; i < limits_ctl.size(); ++i) lines[limits_ctl[i]].lines.push_back(i);
  return lines;
}

// The change that HOURGATE.TXT reports; nothing when its fifth line is no change line.
std::optional<int16_t> ReportedChangeOf(FileTable& files, const std::string& report) {
  TextReader file = files.Read(report, kReportLimits, {}, {});
  std::optional<int16_t> change;
  for (size_t line = 1; line <= kRangeLine && !AtEnd(file); ++line) {
    const std::string text = ReadLine(file);
    if (line == kRangeLine) change = ReportedChange(text);
  }
  file.Close();
  return change;
}

// The lines of limits.old when HOURGATE could rewrite it: not more lines than a 16-bit count
// holds, at least one level; else none.
std::vector<std::string> RewritableLinesOf(FileTable& files, const std::string& limits_old) {
  TextReader file = files.Read(limits_old, kLimitsOldLimits, {}, {});
  std::vector<std::string> lines;
  bool levels = false;
  WalkLines(file, [&](std::string_view line) {
    levels = levels || KindOf(SplitWords(line)) == LineKind::kLevel;
    lines.emplace_back(line);
    return lines.size() <= kMostLimitsLines;
  });
  file.Close();
  if (!levels || lines.size() > kMostLimitsLines) return {};
  return lines;
}

// Rewrites limits.old a line at a time, once with the K-byte words kept and once with them
// recomputed, and marks the lines of LIMITS.CTL that each rewritten line has the words of.
// Fails as the rewrite would, on a time word beyond 16 bits.
std::vector<std::optional<size_t>> LinesFrom(const std::vector<std::string>& limits_old, int16_t change,
                                             const std::vector<std::string>& limits_ctl) {
  LinesByWords by_words = ByWords(limits_ctl);
  std::vector<std::optional<size_t>> from(limits_ctl.size());
  std::vector<bool> same_number(limits_ctl.size());
  std::string rewritten;
  for (const int16_t kbyte_switch : {0, 1}) {
    LimitsRewriter rewriter(change, kbyte_switch);
    for (size_t j = 0; j < limits_old.size(); ++j) {
      rewritten.clear();
      rewriter.Append(limits_old[j], rewritten);
      if (j < limits_ctl.size() && SameWords(rewritten, limits_ctl[j])) same_number[j] = true;
      const auto alike = by_words.find(rewritten);
      // Only the first line of this rewrite with these words counts for them.
      if (alike == by_words.end() || alike->second.rewrite == kbyte_switch) continue;
      alike->second.rewrite = kbyte_switch;
      for (const size_t i : alike->second.lines) {
        if (!from[i] || j < *from[i]) from[i] = j;
      }
    }
  }
  for (size_t i = 0; i < from.size(); ++i) {
    if (same_number[i]) from[i] = i;
  }
  return from;
}

}  // namespace

bool SameWords(std::string_view a, std::string_view b) {
  size_t in_a = 0;
  size_t in_b = 0;
  for (;;) {
    const std::string_view word = NextWord(a, in_a);
    if (word != NextWord(b, in_b)) return false;
    if (word.empty()) return true;
  }
}

TakenBack TakeBackRewrittenLines(FileWork& work, const std::string& report, const std::string& limits_old,
                                 const std::vector<std::string>& limits_ctl) {
  FileTable& files = work.files();
  // A look, not a step of the setup: whatever fails here leaves nothing to take back.
  try {
    const std::optional<int16_t> change = ReportedChangeOf(files, report);
    if (!change) return {};
    TakenBack taken;
    taken.limitsOld = RewritableLinesOf(files, limits_old);
    if (taken.limitsOld.empty()) return {};
    taken.from = LinesFrom(taken.limitsOld, *change, limits_ctl);
    return taken;
  } catch (const Failure&) {
    return {};
  }
}

}  // namespace hg::setup
