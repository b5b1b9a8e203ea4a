#include "maintenance/limits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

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
  PutNumberText(texts.kbytes[0], base);
  for (size_t k = 0; k < kKbyteMultipliers.size(); ++k) {
    PutNumberText(texts.kbytes[1 + k], static_cast<int32_t>(base) * kKbyteMultipliers[k]);
  }
}

// Words 1 to 7 each followed by a blank, then a blank and word 8 and a blank and word 9,
// each of those two only when it is not empty; written at `next`, where the caller has made
// room for them, each word through `put`.
template <typename PutWord>
char* PutRebuiltLine(char* next, const LimitsLine& words, PutWord put) {
  for (size_t k = 0; k < kWordsKeptInPlace; ++k) {
    next = put(next, words[k]);
    *next++ = ' ';
  }
  for (size_t k = kWordsKeptInPlace; k < words.size(); ++k) {
    if (words[k].empty()) continue;
    *next++ = ' ';
    next = put(next, words[k]);
  }
  return next;
}

char* PutByBytes(char* next, std::string_view word) {
  for (const char c : word) *next++ = c;
  return next;
}

// Lines of up to 64 bytes, as nearly every line is, are split from one mask of their blanks
// and rebuilt a step of eight bytes at a time, read past each word and written past it;
// longer lines go byte by byte.
constexpr size_t kShortLine = 64;
constexpr size_t kStep = 8;
constexpr size_t kReadPast = kShortLine + kStep;  // what a short line needs readable from its start

// A short line copied where it can be read past: for a line near the end of its buffer.
struct PaddedLine {
  char bytes[kReadPast];
};

PaddedLine PaddedCopy(std::string_view line) {
  PaddedLine padded{};
  std::memcpy(padded.bytes, line.data(), line.size());
  return padded;
}

// Copies a word whose source can be read, and whose place written, up to a step past its end:
// a word of a short line, or a number text.
char* PutBySteps(char* next, std::string_view word) {
  for (size_t at = 0; at < word.size(); at += kStep) std::memcpy(next + at, word.data() + at, kStep);
  return next + word.size();
}

// Bit i is set for every byte i of a short line that is a blank or lies past its `size`;
// `bytes` can be read for 64 bytes.
uint64_t BlankBits(const char* bytes, size_t size) {
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  // Gathers the lowest bit of every byte into the top byte, byte i to bit 56 + i.
  constexpr uint64_t kGather = 0x0102040810204080u;
  uint64_t blanks = size < kShortLine ? ~uint64_t{0} << size : 0;
  for (size_t at = 0; at < kShortLine; at += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, bytes + at, sizeof chunk);
    if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
    // A blank is a zero byte of x, and exactly the zero bytes keep their high bit off in
    // (the low seven bits plus 127) or x.
    const uint64_t x = chunk ^ kBlanks;
    const uint64_t zero_bytes = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
    blanks |= (((zero_bytes >> 7) * kGather) >> 56) << at;
  }
  return blanks;
}

// The runs of bytes that are not blanks in a mask of blanks, one after another, as views
// from `base`; past the last run, empty ones.
class RunsOf {
 public:
  RunsOf(const char* base, uint64_t blanks)
      : base_(base), firsts_(~blanks & ~(~blanks << 1)), lasts_(~blanks & ~(~blanks >> 1)) {}

  std::string_view Next() {
    if (firsts_ == 0) return {};
    const int first = std::countr_zero(firsts_);
    const int last = std::countr_zero(lasts_);
    firsts_ &= firsts_ - 1;
    lasts_ &= lasts_ - 1;
    return {base_ + first, static_cast<size_t>(last - first + 1)};
  }

 private:
  const char* base_;
  uint64_t firsts_;  // bit i set where a run begins
  uint64_t lasts_;   // bit i set where a run ends
};

// The first nine runs, each made in its place.
LimitsLine WordsOf(const char* base, uint64_t blanks) {
  RunsOf runs(base, blanks);
  return {runs.Next(), runs.Next(), runs.Next(), runs.Next(), runs.Next(),
          runs.Next(), runs.Next(), runs.Next(), runs.Next()};
}

LimitsLine SplitByBytes(std::string_view line) {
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

// A rewrite as it is made. Its texts are sized ahead in large pieces, so that every line
// and number is written straight into place, and cut to what was written at the end.
struct Rewriting {
  LimitsRewrite rewrite;
  size_t textEnd = 0;  // where the bytes written so far end in each text
  size_t fromEnd = 0;
  size_t toEnd = 0;
  int16_t change = 0;
  int16_t kbyteSwitch = 0;
  int16_t floor = 0;  // the old time of the line before
};

// A text is sized ahead by up to this much at a time, within the room reserved for it.
constexpr size_t kTextPiece = 64 * 1024;

// A rewrite with room for the lines of a LIMITS.OLD of `byte_count` bytes.
Rewriting StartRewrite(size_t line_count, size_t byte_count, int16_t change, int16_t kbyte_switch) {
  Rewriting rewriting;
  rewriting.change = change;
  rewriting.kbyteSwitch = kbyte_switch;
  LimitsRewrite& rewrite = rewriting.rewrite;
  rewrite.times.reserve(line_count);
  // Rebuilt lines are a little longer than read ones: the fixed spacing and the sign
  // position of every rewritten number.
  rewrite.text.reserve(byte_count + line_count * 16);
  rewrite.fromText.reserve(line_count * 4);
  rewrite.toText.reserve(line_count * 4);
  return rewriting;
}

// Where the next bytes of `text` go, after the `end` bytes written so far, with room for
// `size` bytes.
char* RoomFor(std::string& text, size_t end, size_t size) {
  const size_t wanted = end + size;
  if (text.size() < wanted) text.resize(std::max(wanted, std::min(text.capacity(), wanted + kTextPiece)));
  return text.data() + end;
}

// Puts a number text at the end of `text`.
void PutNumber(std::string& text, size_t& end, const NumberText& number) {
  end += static_cast<size_t>(PutBySteps(RoomFor(text, end, sizeof number.bytes), number.view()) -
                             (text.data() + end));
}

LimitsRewrite FinishRewrite(Rewriting& rewriting) {
  LimitsRewrite& rewrite = rewriting.rewrite;
  rewrite.text.resize(rewriting.textEnd);
  rewrite.fromText.resize(rewriting.fromEnd);
  rewrite.toText.resize(rewriting.toEnd);
  return std::move(rewrite);
}

// The line's new time and K-byte words in `texts`, viewed from its words.
void AdjustWords(Rewriting& rewriting, LimitsLine& words, NewWords& texts) {
  LimitsRewrite& rewrite = rewriting.rewrite;
  const size_t index = rewrite.times.size();
  const int16_t old_time = TimeOf(words[kTimeWord], index);
  const int16_t floor = index == 0 ? old_time : rewriting.floor;
  const int16_t new_time = NewTime(old_time, rewriting.change, floor);
  rewrite.times.push_back({old_time, new_time, floor});
  rewriting.floor = old_time;
  PutNumberText(texts.time, new_time);
  PutNumber(rewrite.fromText, rewriting.fromEnd, NumberTextOf(old_time));
  PutNumber(rewrite.toText, rewriting.toEnd, texts.time);
  words[kTimeWord] = texts.time.view();
  if (rewriting.kbyteSwitch != 0) {
    RecomputeKbyteWords(texts, new_time);
    for (size_t k = 0; k < texts.kbytes.size(); ++k) words[kFirstKbyteWord + k] = texts.kbytes[k].view();
  }
}

// Rewrites the next line straight into the text of LIMITS.CTL; its bytes can be read up to
// `readable_end`.
void RewriteLine(Rewriting& rewriting, std::string_view line, const char* readable_end) {
  const bool short_line = line.size() <= kShortLine;
  PaddedLine padded;
  const char* base = line.data();
  if (short_line && static_cast<size_t>(readable_end - base) < kReadPast) {
    padded = PaddedCopy(line);
    base = padded.bytes;
  }
  LimitsLine words = short_line ? WordsOf(base, BlankBits(base, line.size())) : SplitByBytes(line);
  NewWords texts;
  AdjustWords(rewriting, words, texts);
  // Room for the line's own bytes, every blank, sign and digit the rebuilding adds, and a step.
  char* const start =
      RoomFor(rewriting.rewrite.text, rewriting.textEnd, line.size() + kLongestGrowth + kStep);
  char* next =
      short_line ? PutRebuiltLine(start, words, PutBySteps) : PutRebuiltLine(start, words, PutByBytes);
  *next++ = '\r';
  *next++ = '\n';
  rewriting.textEnd += static_cast<size_t>(next - start);
}

// Each line of a file counted before: a file that has gained lines since fails at the
// first line beyond the count, which the table made for the lines would not hold.
template <typename OnLine>
void ForEachCountedLine(TextReader& file, int16_t line_count, OnLine&& line) {
  size_t seen = 0;
  ForEachLine(file, [&](std::string_view text, const char* readable_end) {
    if (seen++ == static_cast<size_t>(line_count)) FailOn(file.path(), "more lines than were counted");
    line(text, readable_end);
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
  ForEachCountedLine(file, line_count, [&](std::string_view line, const char*) { lines.emplace_back(line); });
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
  Rewriting rewriting =
      StartRewrite(static_cast<size_t>(line_count), file.UnreadSize(), change, kbyte_switch);
  ForEachCountedLine(file, line_count, [&](std::string_view line, const char* readable_end) {
    RewriteLine(rewriting, line, readable_end);
  });
  work.files().CloseAll();
  return FinishRewrite(rewriting);
}

LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change,
                                 int16_t kbyte_switch) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  Rewriting rewriting = StartRewrite(lines.size(), bytes, change, kbyte_switch);
  for (const std::string& line : lines) RewriteLine(rewriting, line, line.data() + line.size());
  return FinishRewrite(rewriting);
}

LimitsLine SplitWords(std::string_view line) {
  if (line.size() > kShortLine) return SplitByBytes(line);
  return WordsOf(line.data(), BlankBits(PaddedCopy(line).bytes, line.size()));
}

std::string RebuildLine(const LimitsLine& words) {
  size_t room = words.size();
  for (const std::string_view word : words) room += word.size();
  std::string line(room, ' ');
  line.resize(static_cast<size_t>(PutRebuiltLine(line.data(), words, PutByBytes) - line.data()));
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
