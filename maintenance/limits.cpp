#include "maintenance/limits.h"

#include <algorithm>
#include <limits>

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
// Words 4 to 7 are the K-byte base times 2 to the power 2, 3, 4 and 5, in single precision.
constexpr std::array<float, 4> kKbyteMultipliers = {4.0f, 8.0f, 16.0f, 32.0f};

// The number texts that replace words of a line; the words then view them.
struct NewWords {
  NumberText time;
  std::array<NumberText, 1 + kKbyteMultipliers.size()> kbytes;
};

// A word of plain digits, as nearly every time word is, has the value the general reader
// would give it; anything else goes to that reader.
double TimeWordValue(std::string_view word) {
  const bool negative = !word.empty() && word.front() == '-';
  const std::string_view digits = word.substr(negative ? 1 : 0);
  const bool plain = !digits.empty() && digits.size() <= 9 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!plain) return ParseNumber(word);
  double value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

void RecomputeKbyteWords(LimitsLine& words, NewWords& texts, int16_t new_time) {
  const int16_t base = Sub16(new_time, kKbyteAllowance);
  texts.kbytes[0] = NumberTextOf(base);
  for (size_t k = 0; k < kKbyteMultipliers.size(); ++k) {
    texts.kbytes[1 + k] = SingleTextOf(static_cast<float>(base) * kKbyteMultipliers[k]);
  }
  for (size_t k = 0; k < texts.kbytes.size(); ++k) words[kFirstKbyteWord + k] = texts.kbytes[k].view();
}

void AppendRebuiltLine(std::string& out, const LimitsLine& words) {
  for (size_t k = 0; k < kWordsKeptInPlace; ++k) {
    out.append(words[k]);
    out += ' ';
  }
  for (size_t k = kWordsKeptInPlace; k < words.size(); ++k) {
    if (words[k].empty()) continue;
    out += ' ';
    out.append(words[k]);
  }
}

// Rewrites the line at `index` into `rewrite`; `floor` carries the old time of the line
// before from one line to the next.
void RewriteLine(LimitsRewrite& rewrite, std::string_view line, size_t index, int16_t change,
                 int16_t kbyte_switch, int16_t& floor) {
  LimitsLine words = SplitWords(line);
  const double time_word = TimeWordValue(words[kTimeWord]);
  if (!FitsInt16(time_word)) Fail("line " + std::to_string(index + 1) + ": " + BeyondInt16(time_word));
  const int16_t old_time = ToInt16(time_word);
  if (index == 0) floor = old_time;
  const int16_t new_time = NewTime(old_time, change, floor);
  rewrite.times.push_back({old_time, new_time, floor});
  floor = old_time;
  NewWords texts;
  texts.time = NumberTextOf(new_time);
  rewrite.fromText.append(NumberTextOf(old_time).view());
  rewrite.toText.append(texts.time.view());
  words[kTimeWord] = texts.time.view();
  if (kbyte_switch != 0) RecomputeKbyteWords(words, texts, new_time);
  AppendRebuiltLine(rewrite.text, words);
  rewrite.text.append("\r\n");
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
  std::string data = ReadRest(file);
  size_t count = 0;
  ForEachLine(data, [&](std::string_view) { ++count; });
  if (count > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    FailOn(file.path(), "more lines than a 16-bit count holds");
  }
  return static_cast<int16_t>(count);
}

std::vector<std::string> ReadLines(TextReader& file, int16_t line_count) {
  std::string data = ReadRest(file);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(line_count));
  ForEachLine(data, [&](std::string_view line) { lines.emplace_back(line); });
  if (lines.size() > static_cast<size_t>(line_count)) FailOn(file.path(), "more lines than were counted");
  return lines;
}

int16_t CountLimitsLines(RunWork& work, const std::string& path) {
  TextReader& file = work.At(RunStage::kOpenLimitsOld).OpenRead(path);
  work.At(RunStage::kReadLimitsOld);
  const int16_t count = CountLines(file);
  work.files().CloseAll();
  return count;
}

LimitsRewrite AdjustLimits(RunWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch) {
  TextReader& file = work.At(RunStage::kOpenLimitsOld).OpenRead(path);
  work.At(RunStage::kReadLimitsOld);
  std::string data = ReadRest(file);
  const std::string read_path = file.path();
  work.files().CloseAll();
  LimitsRewrite rewrite;
  rewrite.times.reserve(static_cast<size_t>(line_count));
  // Rebuilt lines are a little longer than read ones: the blanks of the fixed spacing.
  rewrite.text.reserve(data.size() + static_cast<size_t>(line_count) * 8);
  size_t index = 0;
  int16_t floor = 0;
  ForEachLine(data, [&](std::string_view line) {
    if (index == static_cast<size_t>(line_count)) FailOn(read_path, "more lines than were counted");
    RewriteLine(rewrite, line, index++, change, kbyte_switch, floor);
  });
  return rewrite;
}

LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change, int16_t kbyte_switch) {
  LimitsRewrite rewrite;
  rewrite.times.reserve(lines.size());
  int16_t floor = 0;
  for (size_t i = 0; i < lines.size(); ++i) RewriteLine(rewrite, lines[i], i, change, kbyte_switch, floor);
  return rewrite;
}

LimitsLine SplitWords(std::string_view line) {
  LimitsLine words;
  size_t next = 0;
  for (std::string_view& word : words) {
    next = line.find_first_not_of(' ', next);
    if (next == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', next), line.size());
    word = line.substr(next, end - next);
    next = end;
  }
  return words;
}

std::string RebuildLine(const LimitsLine& words) {
  std::string line;
  AppendRebuiltLine(line, words);
  return line;
}

int16_t NewTime(int16_t old_time, int16_t change, int16_t floor) {
  const int16_t changed = Add16(old_time, change);
  return changed >= floor ? changed : old_time;
}

void WriteLimits(RunWork& work, const std::string& path, const LimitsRewrite& rewrite) {
  TextWriter& file = work.At(RunStage::kOpenLimitsCtl).OpenWrite(path);
  work.At(RunStage::kWriteLimitsCtl);
  file.Append(rewrite.text);
  work.files().CloseAll();
}

}  // namespace hg::maintenance
