#include "maintenance/limits.h"


#include "common/failure.h"
#include "common/number_text.h"
#include "common/read_limits.h"
#include "common/text_file.h"

namespace hg::maintenance {

namespace {

// A rewrite with room reserved for the lines of a LIMITS.OLD of `byte_count` bytes.
LimitsRewrite StartRewrite(size_t line_count, size_t byte_count) {
  LimitsRewrite rewrite;
  rewrite.times.reserve(line_count);
  // Rebuilt lines are a little longer than read ones: the fixed spacing and the sign
  // position of every rewritten number.
  rewrite.text.reserve(byte_count + line_count * 16);
  rewrite.fromText.reserve(line_count * 4);
  rewrite.toText.reserve(line_count * 4);
  return rewrite;
}

// The next line rebuilt at the end of the rewrite, its old and new time added to the FROM
// and TO texts.
void RewriteLine(LimitsRewrite& rewrite, LimitsRewriter& rewriter, std::string_view line) {
  const LineTimes times = rewriter.Append(line, rewrite.text);
  rewrite.text += "\r\n";
  rewrite.times.push_back(times);
  if (times.kind != LineKind::kLevel) return;
  AppendNumber(rewrite.fromText, times.oldTime);
  AppendNumber(rewrite.toText, times.newTime);
}

// Each line of a file counted before: a file that has gained lines since fails at the
// first line beyond the count, which the table made for the lines would not hold.
template <typename OnLine>
void ForEachCountedLine(TextReader& file, int16_t line_count, OnLine&& line) {
  size_t seen = 0;
  WalkLines(file, [&](std::string_view text) {
    if (seen++ == static_cast<size_t>(line_count)) file.Fail("more lines than were counted");
    line(text);
    return true;
  });
}

}  // namespace

std::vector<std::string_view> RewrittenLines(const LimitsRewrite& rewrite) {
  std::vector<std::string_view> lines;
  lines.reserve(rewrite.times.size());
  const std::string_view text = rewrite.text;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

int16_t CountLines(TextReader& file, std::vector<std::string>& notes) {
  return CheckLimitsFile(file, kRunWording, notes);
}

std::vector<std::string> ReadLines(TextReader& file, int16_t line_count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(line_count));
  ForEachCountedLine(file, line_count, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

int16_t CountLimitsLines(FileWork& work, const std::string& path, std::vector<std::string>& notes) {
  TextReader limits = work.Read(path, kLimitsOldLimits, kOpenLimitsOld, kReadLimitsOld);
  // The checks of its lines, and lines too many or too long for memory, fail its read.
  const int16_t count = DecideUnder(kReadLimitsOld, limits.path(), [&] { return CountLines(limits, notes); });
  limits.Close();
  return count;
}

LimitsRewrite AdjustLimits(FileWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch) {
  TextReader limits = work.Read(path, kLimitsOldLimits, kOpenLimitsOld, kReadLimitsOld);
  // A time beyond 16 bits, and a rewrite too large for memory, fail its read.
  LimitsRewrite rewrite = DecideUnder(kReadLimitsOld, limits.path(), [&] {
    LimitsRewrite rebuilt = StartRewrite(static_cast<size_t>(line_count), limits.UnreadSize());
    LimitsRewriter rewriter(change, kbyte_switch);
    ForEachCountedLine(limits, line_count, [&](std::string_view line) { RewriteLine(rebuilt, rewriter, line); });
    return rebuilt;
  });
  limits.Close();
  return rewrite;
}

LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change,
                                 int16_t kbyte_switch) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  LimitsRewrite rewrite = StartRewrite(lines.size(), bytes);
  LimitsRewriter rewriter(change, kbyte_switch);
  for (const std::string& line : lines) RewriteLine(rewrite, rewriter, line);
  return rewrite;
}

void WriteLimits(FileWork& work, const std::string& path, const LimitsRewrite& rewrite) {
  TextWriter limits = work.Replace(path, kOpenLimitsCtl, kWriteLimitsCtl);
  limits.Append(rewrite.text);
  limits.Commit();
}

}  // namespace hg::maintenance
