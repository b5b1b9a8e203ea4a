#include "maintenance/limits.h"

#include <algorithm>
#include <limits>

#include "common/integer.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "common/failure.h"

namespace hg::maintenance {

namespace {

constexpr size_t kTimeWord = 1;
constexpr size_t kFirstKbyteWord = 2;
constexpr size_t kWordsKeptInPlace = 7;
constexpr int16_t kKbyteAllowance = 5;
// Words 4 to 7 are the K-byte base times 2 to the power 2, 3, 4 and 5, in single precision.
constexpr std::array<float, 4> kKbyteMultipliers = {4.0f, 8.0f, 16.0f, 32.0f};

void RecomputeKbyteWords(LimitsLine& words, int16_t new_time) {
  const int16_t base = Sub16(new_time, kKbyteAllowance);
  words[kFirstKbyteWord] = FormatNumber(base);
  for (size_t k = 0; k < kKbyteMultipliers.size(); ++k) {
    words[kFirstKbyteWord + 1 + k] = FormatSingle(static_cast<float>(base) * kKbyteMultipliers[k]);
  }
}

}  // namespace

int16_t CountLines(TextReader& file) {
  int16_t count = 0;
  while (!AtEnd(file)) {
    if (count == std::numeric_limits<int16_t>::max()) FailOn(file.path(), "more lines than a 16-bit count holds");
    ReadLine(file);
    ++count;
  }
  return count;
}

std::vector<std::string> ReadLines(TextReader& file, int16_t line_count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(line_count));
  while (!AtEnd(file)) {
    if (lines.size() == static_cast<size_t>(line_count)) FailOn(file.path(), "more lines than were counted");
    lines.push_back(ReadLine(file));
  }
  return lines;
}

int16_t CountLimitsLines(RunWork& work, const std::string& path) {
  TextReader& file = work.At(RunStage::kOpenLimitsOld).OpenRead(path);
  work.At(RunStage::kReadLimitsOld);
  const int16_t count = CountLines(file);
  work.files().CloseAll();
  return count;
}

std::vector<std::string> ReadLimitsLines(RunWork& work, const std::string& path, int16_t line_count) {
  TextReader& file = work.At(RunStage::kOpenLimitsOld).OpenRead(path);
  work.At(RunStage::kReadLimitsOld);
  std::vector<std::string> lines = ReadLines(file, line_count);
  work.files().CloseAll();
  return lines;
}

LimitsRewrite AdjustLimits(RunWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch) {
  return RewriteLimitsLines(ReadLimitsLines(work, path, line_count), change, kbyte_switch);
}

LimitsRewrite RewriteLimitsLines(std::vector<std::string> lines, int16_t change,
                                 int16_t kbyte_switch) {
  LimitsRewrite rewrite;
  rewrite.lines = std::move(lines);
  rewrite.times.reserve(rewrite.lines.size());
  int16_t floor = 0;
  for (size_t i = 0; i < rewrite.lines.size(); ++i) {
    LimitsLine words = SplitWords(rewrite.lines[i]);
    const double time_word = ParseNumber(words[kTimeWord]);
    if (!FitsInt16(time_word)) Fail("line " + std::to_string(i + 1) + ": " + BeyondInt16(time_word));
    const int16_t old_time = ToInt16(time_word);
    if (i == 0) floor = old_time;
    const int16_t new_time = NewTime(old_time, change, floor);
    rewrite.times.push_back({old_time, new_time, floor});
    floor = old_time;
    rewrite.fromText += FormatNumber(old_time);
    words[kTimeWord] = FormatNumber(new_time);
    rewrite.toText += words[kTimeWord];
    if (kbyte_switch != 0) RecomputeKbyteWords(words, new_time);
    rewrite.lines[i] = RebuildLine(words);
  }
  return rewrite;
}

LimitsLine SplitWords(std::string_view line) {
  LimitsLine words;
  const char* next = line.data();
  const char* const end = next + line.size();
  for (std::string& word : words) {
    while (next != end && *next == ' ') ++next;
    if (next == end) break;
    const char* const start = next;
    while (next != end && *next != ' ') ++next;
    word.assign(start, static_cast<size_t>(next - start));
  }
  return words;
}

std::string RebuildLine(const LimitsLine& words) {
  size_t size = 0;
  for (const std::string& word : words) size += word.size() + 1;
  std::string line;
  line.reserve(size);
  for (size_t k = 0; k < kWordsKeptInPlace; ++k) {
    line += words[k];
    line += ' ';
  }
  for (size_t k = kWordsKeptInPlace; k < words.size(); ++k) {
    if (words[k].empty()) continue;
    line += ' ';
    line += words[k];
  }
  return line;
}

int16_t NewTime(int16_t old_time, int16_t change, int16_t floor) {
  const int16_t changed = Add16(old_time, change);
  return changed >= floor ? changed : old_time;
}

void WriteLimits(RunWork& work, const std::string& path, const LimitsRewrite& rewrite) {
  TextWriter& file = work.At(RunStage::kOpenLimitsCtl).OpenWrite(path);
  work.At(RunStage::kWriteLimitsCtl);
  for (const std::string& line : rewrite.lines) WriteLine(file, {line});
  work.files().CloseAll();
}

}  // namespace hg::maintenance
