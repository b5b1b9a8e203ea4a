#include "maintenance/limits.h"

#include <iterator>
#include <limits>
#include <optional>

#include "common/failure.h"
#include "common/integer.h"
#include "common/number_text.h"
#include "common/text_file.h"

namespace hg::maintenance {

namespace {

constexpr size_t kTimeWord = 1;
constexpr size_t kFirstKbyteWord = 2;
constexpr size_t kWordsKeptInPlace = 7;
constexpr int16_t kKbyteAllowance = 5;
// Words 3 to 7 are the K-byte base times 1 and 2 to the power 2, 3, 4 and 5, in single
// precision. The products of a 16-bit base and 1 to 32 are whole numbers below 2 to the 24th
// and ten million, held exactly and written in whole digits, so their texts are those of the
// integer products.
constexpr int32_t kKbyteMultipliers[] = {1, 4, 8, 16, 32};

// The numbers that take the place of words 1 to 7 of a line, where they do.
using NewNumbers = std::array<std::optional<int32_t>, kWordsKeptInPlace>;

// Words 1 to 7 each followed by a blank, then a blank and word 8 and a blank and word 9,
// each of those two only when it is not empty; a new number in place of its word.
void AppendLine(std::string& text, const LimitsLine& words, const NewNumbers& numbers) {
  for (size_t k = 0; k < kWordsKeptInPlace; ++k) {
    if (numbers[k]) {
      AppendNumber(text, *numbers[k]);
    } else {
      text.append(words[k]);
    }
    text += ' ';
  }
  for (size_t k = kWordsKeptInPlace; k < words.size(); ++k) {
    if (!words[k].empty()) (text += ' ').append(words[k]);
  }
}

// The time word of the line at `index`.
int16_t TimeOf(std::string_view word, size_t index) {
  const double value = ParseNumber(word);
  if (!FitsInt16(value)) Fail("line " + std::to_string(index + 1) + ": " + BeyondInt16(value));
  return ToInt16(value);
}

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

// The next line rebuilt at the end of the rewrite, with its new time and, when the K-byte
// switch is on, its new K-byte words.
void RewriteLine(LimitsRewrite& rewrite, std::string_view line, int16_t change, int16_t kbyte_switch) {
  const LimitsLine words = SplitWords(line);
  const size_t index = rewrite.times.size();
  const int16_t old_time = TimeOf(words[kTimeWord], index);
  const int16_t floor = index == 0 ? old_time : rewrite.times.back().oldTime;
  const int16_t new_time = NewTime(old_time, change, floor);
  rewrite.times.push_back({old_time, new_time, floor});
  AppendNumber(rewrite.fromText, old_time);
  AppendNumber(rewrite.toText, new_time);
  NewNumbers numbers;
  numbers[kTimeWord] = new_time;
  if (kbyte_switch != 0) {
    const int16_t base = Sub16(new_time, kKbyteAllowance);
    for (size_t k = 0; k < std::size(kKbyteMultipliers); ++k) {
      numbers[kFirstKbyteWord + k] = int32_t{base} * kKbyteMultipliers[k];
    }
  }
  AppendLine(rewrite.text, words, numbers);
  rewrite.text += "\r\n";
}

// Each line of a file counted before: a file that has gained lines since fails at the
// first line beyond the count, which the table made for the lines would not hold.
template <typename OnLine>
void ForEachCountedLine(TextReader& file, int16_t line_count, OnLine&& line) {
  size_t seen = 0;
  WalkLines(file, [&](std::string_view text) {
    if (seen++ == static_cast<size_t>(line_count)) FailOn(file.path(), "more lines than were counted");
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

int16_t CountLines(TextReader& file) {
  const size_t count = CountRest(file);
  if (count > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    FailOn(file.path(), "more lines than a 16-bit count holds");
  }
  return static_cast<int16_t>(count);
}

std::vector<std::string> ReadLines(TextReader& file, int16_t line_count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(line_count));
  ForEachCountedLine(file, line_count, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

int16_t CountLimitsLines(FileWork& work, const std::string& path) {
  work.Enter(kOpenLimitsOld, path);
  TextReader& file = work.files().OpenRead(path);
  work.Enter(kReadLimitsOld, file.path());
  const int16_t count = CountLines(file);
  work.files().CloseAll();
  return count;
}

LimitsRewrite AdjustLimits(FileWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch) {
  work.Enter(kOpenLimitsOld, path);
  TextReader& file = work.files().OpenRead(path);
  work.Enter(kReadLimitsOld, file.path());
  LimitsRewrite rewrite = StartRewrite(static_cast<size_t>(line_count), file.UnreadSize());
  ForEachCountedLine(file, line_count,
                     [&](std::string_view line) { RewriteLine(rewrite, line, change, kbyte_switch); });
  work.files().CloseAll();
  return rewrite;
}

LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change,
                                 int16_t kbyte_switch) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  LimitsRewrite rewrite = StartRewrite(lines.size(), bytes);
  for (const std::string& line : lines) RewriteLine(rewrite, line, change, kbyte_switch);
  return rewrite;
}

LimitsLine SplitWords(std::string_view line) {
  LimitsLine words;
  size_t at = 0;
  for (std::string_view& word : words) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) break;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    word = line.substr(start, at - start);
  }
  return words;
}

std::string RebuildLine(const LimitsLine& words) {
  std::string line;
  AppendLine(line, words, {});
  return line;
}

int16_t NewTime(int16_t old_time, int16_t change, int16_t floor) {
  const int16_t changed = Add16(old_time, change);
  return changed >= floor ? changed : old_time;
}

void WriteLimits(FileWork& work, const std::string& path, const LimitsRewrite& rewrite) {
  work.Enter(kOpenLimitsCtl, path);
  TextWriter& file = work.files().OpenWrite(path);
  work.Enter(kWriteLimitsCtl, file.path());
  file.Append(rewrite.text);
  work.files().CloseAll();
}

}  // namespace hg::maintenance
