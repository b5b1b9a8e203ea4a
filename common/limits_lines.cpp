#include "common/limits_lines.h"

#include <algorithm>
#include <iterator>

#include "common/failure.h"
#include "common/integer.h"
#include "common/number_text.h"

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

// The time word of the line at `index`.
int16_t TimeOf(std::string_view word, size_t index) {
  const double value = ParseNumber(word);
  if (!FitsInt16(value)) Fail("line " + std::to_string(index + 1) + ": " + BeyondInt16(value));
  return ToInt16(value);
}

}  // namespace

LimitsLine SplitWords(std::string_view line) {
  LimitsLine words;
  size_t at = 0;
  for (std::string_view& word : words) {
    while (at < line.size() && IsSeparator(line[at])) ++at;
    if (at == line.size()) break;
    const size_t start = at;
    while (at < line.size() && !IsSeparator(line[at])) ++at;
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

bool IsPlainTime(std::string_view word) {
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LineTimes LimitsRewriter::Append(std::string_view line, std::string& text) {
  const size_t index = index_++;
  if (!HoldsWord(line)) return LineTimes{0, 0, 0, index, false};
  const LimitsLine words = SplitWords(line);
  const int16_t old_time = TimeOf(words[kTimeWord], index);
  if (!oddTimeNote_ && !IsPlainTime(words[kTimeWord])) {
    oddTimeNote_ = "line " + std::to_string(index + 1) + ": time \"" + std::string(words[kTimeWord]) +
                   "\" read as " + std::to_string(old_time);
  }
  const int16_t floor = floor_.value_or(old_time);
  const size_t floor_line = floor_ ? floorLine_ : index;
  const int16_t new_time = NewTime(old_time, change_, floor);
  NewNumbers numbers;
  numbers[kTimeWord] = new_time;
  if (kbyteSwitch_ != 0) {
    const int16_t base = Sub16(new_time, kKbyteAllowance);
    for (size_t k = 0; k < std::size(kKbyteMultipliers); ++k) {
      numbers[kFirstKbyteWord + k] = int32_t{base} * kKbyteMultipliers[k];
    }
  }
  AppendLine(text, words, numbers);
  // The next line with words is held to this line's old time.
  floor_ = old_time;
  floorLine_ = index;
  return LineTimes{old_time, new_time, floor, floor_line, true};
}

}  // namespace hg
