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
// The most a rebuilt line exceeds the line read: the blanks of the fixed spacing, a sign
// position for the time, and six numbers of up to eight characters in place of words that
// may have been one character each; and CR LF.
constexpr size_t kLongestGrowth = 7 + 2 + 6 * 8 + 2;
// Words 4 to 7 are the K-byte base times 2 to the power 2, 3, 4 and 5, in single precision.
constexpr std::array<int32_t, 4> kKbyteMultipliers = {4, 8, 16, 32};

// The number texts that replace words of a line, which then view them.
struct NewWords {
  NumberText time;
  std::array<NumberText, 1 + kKbyteMultipliers.size()> kbytes;
};

[[noreturn]] void FailBeyond(size_t index, double value) {
  Fail("line " + std::to_string(index + 1) + ": " + BeyondInt16(value));
}

// The time word of the line at `index`. A word of plain digits, as nearly every time word
// is, has the value the general reader would give it; anything else goes to that reader.
int16_t TimeOf(std::string_view word, size_t index) {
  const bool negative = !word.empty() && word.front() == '-';
  const std::string_view digits = word.substr(negative ? 1 : 0);
  const bool plain = !digits.empty() && digits.size() <= 9 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!plain) {
    const double value = ParseNumber(word);
    if (!FitsInt16(value)) FailBeyond(index, value);
    return ToInt16(value);
  }
  int32_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) FailBeyond(index, value);
  return static_cast<int16_t>(value);
}

// The single-precision products of a 16-bit base and 4 to 32 are whole numbers below 2 to
// the 24th and ten million, held exactly and written in whole digits, so their texts are
// those of the integer products.
void RecomputeKbyteWords(NewWords& texts, int16_t new_time) {
  const int16_t base = Sub16(new_time, kKbyteAllowance);
  texts.kbytes[0] = NumberTextOf(base);
  for (size_t k = 0; k < kKbyteMultipliers.size(); ++k) {
    texts.kbytes[1 + k] = NumberTextOf(static_cast<int32_t>(base) * kKbyteMultipliers[k]);
  }
}

// Words 1 to 7 each followed by a blank, then a blank and word 8 and a blank and word 9,
// each of those two only when it is not empty; written at `next`, where the caller has made
// room for them.
char* PutRebuiltLine(char* next, const LimitsLine& words) {
  const auto put = [&next](std::string_view word) {
    for (const char c : word) *next++ = c;
  };
  for (size_t k = 0; k < kWordsKeptInPlace; ++k) {
    put(words[k]);
    *next++ = ' ';
  }
  for (size_t k = kWordsKeptInPlace; k < words.size(); ++k) {
    if (words[k].empty()) continue;
    *next++ = ' ';
    put(words[k]);
  }
  return next;
}

// Rewrites the line at `index` straight into the text of LIMITS.CTL; `floor` carries the old
// time of the line before from one line to the next.
void RewriteLine(LimitsRewrite& rewrite, std::string_view line, size_t index, int16_t change,
                 int16_t kbyte_switch, int16_t& floor) {
  LimitsLine words = SplitWords(line);
  const int16_t old_time = TimeOf(words[kTimeWord], index);
  if (index == 0) floor = old_time;
  const int16_t new_time = NewTime(old_time, change, floor);
  rewrite.times.push_back({old_time, new_time, floor});
  floor = old_time;
  NewWords texts;
  texts.time = NumberTextOf(new_time);
  rewrite.fromText.append(NumberTextOf(old_time).view());
  rewrite.toText.append(texts.time.view());
  words[kTimeWord] = texts.time.view();
  if (kbyte_switch != 0) {
    RecomputeKbyteWords(texts, new_time);
    for (size_t k = 0; k < texts.kbytes.size(); ++k) words[kFirstKbyteWord + k] = texts.kbytes[k].view();
  }
  // Room for the line's own bytes and every blank, sign and digit the rebuilding adds.
  std::string& text = rewrite.text;
  const size_t at = text.size();
  text.resize(at + line.size() + kLongestGrowth);
  char* next = PutRebuiltLine(text.data() + at, words);
  *next++ = '\r';
  *next++ = '\n';
  text.resize(static_cast<size_t>(next - text.data()));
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
  // Rebuilt lines are a little longer than read ones: the fixed spacing and the sign
  // position of every rewritten number.
  rewrite.text.reserve(data.size() + static_cast<size_t>(line_count) * 16);
  rewrite.fromText.reserve(static_cast<size_t>(line_count) * 4);
  rewrite.toText.reserve(static_cast<size_t>(line_count) * 4);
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
  const char* next = line.data();
  const char* const end = next + line.size();
  for (std::string_view& word : words) {
    while (next != end && *next == ' ') ++next;
    if (next == end) break;
    const char* const start = next;
    while (next != end && *next != ' ') ++next;
    word = std::string_view(start, static_cast<size_t>(next - start));
  }
  return words;
}

std::string RebuildLine(const LimitsLine& words) {
  size_t room = words.size();
  for (const std::string_view word : words) room += word.size();
  std::string line(room, ' ');
  line.resize(static_cast<size_t>(PutRebuiltLine(line.data(), words) - line.data()));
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
