// The limits rewrite over arbitrary LIMITS.OLD bytes and changes. The input is the change
// (two bytes, low first), the K-byte switch (one byte, signed) and then the bytes of
// LIMITS.OLD. Checked: only Failure escapes, and only for a level's time word beyond 16 bits,
// a file with no level, or a file beyond the limits LIMITS.OLD is read under (more than
// 4 MiB, more than 32767 lines, or a line longer than 32767 bytes, its NULs not counted),
// each under the read stage; the words of a line are its first nine runs separated by blanks
// and tabs; a rebuilt line split again gives the same words; a line without words is
// rebuilt empty, and any other line that is no level (a comment, one word, a time word that
// is no number as a whole) is written as read, each with the times 0 and passed over by the
// floor rule; every level takes the change exactly when the floor rule allows it; the K-byte
// words are the new time less 5, times 1, 4, 8, 16 and 32, 0 below a time of 5, or kept as
// they were; the FROM and TO texts are the number texts of the old and new times of the
// levels; LIMITS.CTL holds exactly the rebuilt lines, each ended by CR LF.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/limits_lines.h"
#include "common/number_text.h"
#include "common/read_limits.h"
#include "common/text_file.h"
#include "fuzz/fuzz_support.h"
#include "maintenance/limits.h"

namespace {

using hg::fuzz::Check;
using hg::LimitsLine;
// The words of a line as the checks rebuild it, each a text of its own.
using Words = std::array<std::string, 9>;

Words Owned(const LimitsLine& views) {
  Words words;
  for (size_t k = 0; k < words.size(); ++k) words[k] = std::string(views[k]);
  return words;
}

bool Separates(char c) { return c == ' ' || c == '\t'; }

// The runs of characters other than the blank and the tab, all of them.
std::vector<std::string> Runs(std::string_view line) {
  std::vector<std::string> runs;
  size_t pos = 0;
  while (pos < line.size()) {
    if (Separates(line[pos])) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    while (pos < line.size() && !Separates(line[pos])) ++pos;
    runs.emplace_back(line.substr(start, pos - start));
  }
  return runs;
}

// The sign position and the digits of a whole number.
std::string NumberText(int64_t value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

// Whether a line is a level: its first run is no comment and its second is a number whole.
bool IsLevel(const std::string& line) {
  const std::vector<std::string> runs = Runs(line);
  return runs.size() > 1 && runs[0].front() != ';' && hg::IsWholeNumber(runs[1]);
}

// The time a level's second run stands for, or nothing when it does not fit 16 bits.
std::optional<int16_t> TimeOf(const std::string& line) {
  try {
    return hg::ToInt16(hg::ParseNumber(Runs(line)[1]));
  } catch (const hg::Failure&) {
    return std::nullopt;
  }
}

// The line as rebuilt from its words: words 1 to 7 each followed by a blank, then words 8
// and 9 each after a blank when not empty.
std::string Rebuilt(const Words& words) {
  std::string line;
  for (size_t k = 0; k < 7; ++k) line += words[k] + " ";
  for (size_t k = 7; k < 9; ++k) {
    if (!words[k].empty()) line += " " + words[k];
  }
  return line;
}

void CheckWords(const std::string& line, const LimitsLine& words) {
  const std::vector<std::string> runs = Runs(line);
  for (size_t k = 0; k < words.size(); ++k) {
    Check(words[k] == (k < runs.size() ? runs[k] : ""), "the words are the first nine runs of the line");
  }
  Check(hg::SplitWords(Rebuilt(Owned(words))) == words,
        "a rebuilt line split again gives the same words");
}

void CheckRewrite(const std::vector<std::string>& lines, const hg::maintenance::LimitsRewrite& rewrite,
                  int16_t change, int16_t kbyte_switch) {
  const std::vector<std::string_view> rebuilt = hg::maintenance::RewrittenLines(rewrite);
  Check(rebuilt.size() == lines.size(), "one rebuilt line for every line");
  std::string from;
  std::string to;
  std::optional<int16_t> previous_old;
  for (size_t i = 0; i < lines.size(); ++i) {
    CheckWords(lines[i], hg::SplitWords(lines[i]));
    if (!IsLevel(lines[i])) {
      if (Runs(lines[i]).empty()) {
        Check(rebuilt[i].empty(), "a line without words is rebuilt empty");
      } else {
        Check(rebuilt[i] == lines[i], "a line that is no level is written as read");
      }
      Check(rewrite.times[i].oldTime == 0 && rewrite.times[i].newTime == 0, "its times are 0");
      continue;
    }
    Words words = Owned(hg::SplitWords(lines[i]));
    const int16_t old_time = *TimeOf(lines[i]);
    const int16_t floor = previous_old.value_or(old_time);
    const auto changed = static_cast<int16_t>(old_time + change);
    const int16_t new_time = changed >= floor ? changed : old_time;
    Check(hg::NewTime(old_time, change, floor) == new_time, "the floor rule");
    previous_old = old_time;
    from += NumberText(old_time);
    to += NumberText(new_time);

    words[1] = NumberText(new_time);
    if (kbyte_switch != 0) {
      const int64_t base = new_time < 5 ? 0 : new_time - 5;
      const int64_t multipliers[] = {1, 4, 8, 16, 32};
      for (size_t k = 0; k < 5; ++k) words[2 + k] = NumberText(base * multipliers[k]);
    }
    Check(rebuilt[i] == Rebuilt(words), "the line rebuilt with its new time and K-byte words");
  }
  Check(rewrite.fromText == from, "the FROM text holds the old times");
  Check(rewrite.toText == to, "the TO text holds the new times");
}

bool ReadsBackAsWritten(const std::string& line) {
  return line.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos;
}

void CheckWritten(const hg::maintenance::LimitsRewrite& rewrite) {
  const std::string path = hg::fuzz::ScratchDirectory() + "LIMITS.CTL";
  hg::FileWork work(hg::fuzz::RealFileSystem());
  hg::maintenance::WriteLimits(work, path, rewrite);
  std::string expected;
  bool plain = true;
  std::vector<std::string> lines;
  for (const std::string_view line : hg::maintenance::RewrittenLines(rewrite)) {
    expected.append(line).append("\r\n");
    plain = plain && ReadsBackAsWritten(std::string(line));
    lines.emplace_back(line);
  }
  Check(hg::fuzz::ReadWhole(path) == expected, "LIMITS.CTL holds the rebuilt lines, each ended by CR LF");
  if (plain) Check(hg::fuzz::ReadLines(path) == lines, "LIMITS.CTL reads back as the rebuilt lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto change = static_cast<int16_t>(data[0] | (data[1] << 8));
  const auto kbyte_switch = static_cast<int16_t>(static_cast<int8_t>(data[2]));
  const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string path = hg::fuzz::WriteScratch("LIMITS.OLD", bytes);
  try {
    // Read without limits, the NULs dropped as every read drops them.
    const std::vector<std::string> lines = hg::fuzz::ReadLines(path);
    bool fits = bytes.size() <= hg::kLimitsOldLimits.bytes && lines.size() <= hg::kMostLimitsLines;
    for (const std::string& line : lines) fits = fits && line.size() <= hg::kLimitsOldLimits.line;
    bool level = false;  // a file with no level has nothing to rewrite
    for (const std::string& line : lines) level = level || IsLevel(line);
    fits = fits && level;
    for (const std::string& line : lines) fits = fits && (!IsLevel(line) || TimeOf(line).has_value());

    hg::FileWork work(hg::fuzz::RealFileSystem());
    constexpr hg::Stage kReadStage = hg::maintenance::kReadLimitsOld;
    hg::maintenance::LimitsRewrite rewrite;
    try {
      std::vector<std::string> notes;
      const int16_t count = hg::maintenance::CountLimitsLines(work, path, notes);
      Check(static_cast<size_t>(count) == lines.size(), "the count is the number of lines");
      rewrite = hg::maintenance::AdjustLimits(work, path, count, change, kbyte_switch);
    } catch (const hg::Failure& failure) {
      Check(!fits, "the rewrite fails only for a level's time beyond 16 bits, a file without a level, or one "
                   "beyond the read limits");
      Check(failure.stage() == kReadStage, "the rewrite fails under the read stage");
      return 0;
    }
    Check(fits, "a level's time beyond 16 bits, a file without a level, or one beyond the read limits fails the "
                "rewrite");
    CheckRewrite(lines, rewrite, change, kbyte_switch);
    CheckWritten(rewrite);
  } catch (const hg::Failure& failure) {
    Check(false, failure.what());
  }
  return 0;
}
