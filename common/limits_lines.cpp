#include "common/limits_lines.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "common/failure.h"
#include "common/integer.h"
#include "common/number_text.h"
#include "common/platform.h"
#include "common/text_file.h"

namespace hg {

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

constexpr bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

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

// A time word of a sign and at most four digits, as nearly every level has, read without
// the general conversion: each of the two reads of LIMITS.OLD reads every time, 32 767 of
// them at the most. Its value always fits 16 bits.
std::optional<int16_t> ShortDecimal(std::string_view word) {
  const bool sign = !word.empty() && (word.front() == '+' || word.front() == '-');
  const std::string_view digits = word.substr(sign ? 1 : 0);
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int16_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = static_cast<int16_t>(value * 10 + (c - '0'));
  }
  return word.front() == '-' ? static_cast<int16_t>(-value) : value;
}

// The time word of the line at `index`; one beyond 16 bits fails on `path`, when there is one.
int16_t TimeOf(std::string_view word, size_t index, const std::string& path = "") {
  if (const std::optional<int16_t> plain = ShortDecimal(word)) return *plain;
  const double value = ParseNumber(word);
  if (!FitsInt16(value)) {
    const std::string reason = "line " + std::to_string(index + 1) + ": " + BeyondInt16(value);
    if (path.empty()) Fail(reason);
    FailOn(path, reason);
  }
  return ToInt16(value);
}

}  // namespace

std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && IsSeparator(line[at])) ++at;
  const size_t start = at;
  while (at < line.size() && !IsSeparator(line[at])) ++at;
  return line.substr(start, at - start);
}

LimitsLine SplitWords(std::string_view line, size_t most) {
  LimitsLine words;
  size_t at = 0;
  for (std::string_view& word : std::span(words).first(std::min(most, words.size()))) word = NextWord(line, at);
  return words;
}

int16_t NewTime(int16_t old_time, int16_t change, int16_t floor) {
  const int16_t changed = Add16(old_time, change);
  return changed >= floor ? changed : old_time;
}

LineKind KindOf(const LimitsLine& words) {
  if (words[0].empty()) return LineKind::kEmpty;
  if (words[0].front() == ';') return LineKind::kComment;
  if (words[kTimeWord].empty()) return LineKind::kNoTime;
  return ShortDecimal(words[kTimeWord]) || IsWholeNumber(words[kTimeWord]) ? LineKind::kLevel : LineKind::kOddTime;
}

std::string LeftLineReason(const LimitsLine& words) {
  if (words[kTimeWord].empty()) return "no time word";
  return "time \"" + platform::DosText(words[kTimeWord]) + "\" is not a whole number";
}

LineTimes LimitsRewriter::Append(std::string_view line, std::string& text) {
  const size_t index = index_++;
  const LimitsLine words = SplitWords(line);
  const LineKind kind = KindOf(words);
  if (kind != LineKind::kLevel) {
    // Passed over by the floor rule, as the sysop wrote it.
    if (kind != LineKind::kEmpty) text.append(line);
    return LineTimes{0, 0, 0, index, kind};
  }
  const int16_t old_time = TimeOf(words[kTimeWord], index);
  const int16_t floor = floor_.value_or(old_time);
  const size_t floor_line = floor_ ? floorLine_ : index;
  const int16_t new_time = NewTime(old_time, change_, floor);
  NewNumbers numbers;
  numbers[kTimeWord] = new_time;
  if (kbyteSwitch_ != 0) {
    // Below the allowance a limit would be negative, which RA may take for a very large one.
    const int16_t base = new_time < kKbyteAllowance ? int16_t{0} : Sub16(new_time, kKbyteAllowance);
    for (size_t k = 0; k < std::size(kKbyteMultipliers); ++k) {
      numbers[kFirstKbyteWord + k] = int32_t{base} * kKbyteMultipliers[k];
    }
  }
  AppendLine(text, words, numbers);
  // The next level is held to this line's old time.
  floor_ = old_time;
  floorLine_ = index;
  return LineTimes{old_time, new_time, floor, floor_line, LineKind::kLevel};
}

void LimitsCheck::Take(std::string_view line) {
  const size_t index = lines_++;
  if (lines_ > kMostLimitsLines) FailOn(path_, std::string(kTooManyLines));
  const LimitsLine words = SplitWords(line, kTimeWord + 1);
  switch (KindOf(words)) {
    case LineKind::kLevel:
      levels_ = true;
      TimeOf(words[kTimeWord], index, path_);
      return;
    case LineKind::kNoTime:
    case LineKind::kOddTime:
      if (++left_ <= kMostNotedLines) {
        notes_.push_back(path_ + ": line " + std::to_string(index + 1) + ": " + LeftLineReason(words) +
                         std::string(wording_.each));
      }
      return;
    case LineKind::kEmpty:
    case LineKind::kComment:
      return;
  }
}

int16_t LimitsCheck::Finish() {
  if (!levels_) FailOn(path_, std::string(kNoLevels));
  if (left_ > kMostNotedLines) {
    const size_t more = left_ - kMostNotedLines;
    notes_.push_back(path_ + ": " + std::to_string(more) + (more == 1 ? " more line " : " more lines ") +
                     std::string(wording_.more));
  }
  return static_cast<int16_t>(lines_);
}

int16_t CheckLimitsFile(TextReader& file, const LeftLinesWording& wording, std::vector<std::string>& notes) {
  LimitsCheck check(file.path(), wording, notes);
  WalkLines(file, [&](std::string_view line) {
    check.Take(line);
    return true;
  });
  return check.Finish();
}

}  // namespace hg
