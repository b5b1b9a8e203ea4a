// The lines of RA's limits files, LIMITS.CTL and LIMITS.OLD, and the rewrite that every acting
// run of HOURGATE makes of LIMITS.OLD into LIMITS.CTL. HGSETUP makes the same rewrite to tell
// HOURGATE's last LIMITS.CTL from one that the sysop wrote.
//
// A line is split into words at blanks and tabs. The second word, the time limit in minutes,
// takes the run's change unless the floor rule forbids it; words 3 to 7, the K-byte limits,
// are recomputed from the new time when the K-byte switch is on. Every line with words is
// rebuilt with one fixed spacing; a line without, which is no level, is written empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hg {

inline constexpr std::string_view kNoLevels = "holds no levels";
inline constexpr std::string_view kTooManyLines = "more lines than a 16-bit count holds";
// The most lines a limits file may have: a signed 16-bit count holds them.
inline constexpr size_t kMostLimitsLines = 32767;

// Words 1 to 9 of a line, each a run of characters other than the blank and the tab; later
// ones are dropped. Word 1 is the security level, word 2 the time, words 3 to 7 the K-byte
// limits.
using LimitsLine = std::array<std::string_view, 9>;

// The time word of one line before and after the rewrite, and the floor it was held to.
struct LineTimes {
  int16_t oldTime = 0;
  int16_t newTime = 0;
  int16_t floor = 0;      // the old time of the nearest line above with words; else its own
  size_t floorLine = 0;   // that line, counted from 0
  bool hasWords = true;   // false for a line written empty, whose times are 0

  bool operator==(const LineTimes&) const = default;
};

// Whether the line has a character other than a blank or a tab: whether it is a level.
constexpr bool HoldsWord(std::string_view line) {
  return line.find_first_not_of(" \t") != std::string_view::npos;
}

LimitsLine SplitWords(std::string_view line);

// Words 1 to 7 each followed by a blank, then a blank and word 8, then a blank and word 9,
// each of those two only when it is not empty.
std::string RebuildLine(const LimitsLine& words);

// The floor rule: a line takes the change only when its new time does not fall below
// `floor`, the old time of the nearest line above with words (for the first, its own).
int16_t NewTime(int16_t old_time, int16_t change, int16_t floor);

// Whether a time word is, in full, an optional sign and decimal digits.
bool IsPlainTime(std::string_view word);

// The rewrite of a limits file made line by line, as its lines come.
class LimitsRewriter {
 public:
  LimitsRewriter(int16_t change, int16_t kbyte_switch) : change_(change), kbyteSwitch_(kbyte_switch) {}

  // Appends the next line rebuilt, without a line end, to `text`, and gives its times. A time
  // word beyond 16 bits fails, naming the line.
  LineTimes Append(std::string_view line, std::string& text);

  // For the first line with words whose time word is not plain, what a run notes of it:
  // `line 3: time "3O" read as 3`.
  const std::optional<std::string>& oddTimeNote() const { return oddTimeNote_; }

 private:
  int16_t change_;
  int16_t kbyteSwitch_;
  size_t index_ = 0;               // of the next line
  std::optional<int16_t> floor_;   // the old time of the nearest line above with words
  size_t floorLine_ = 0;           // that line
  std::optional<std::string> oddTimeNote_;
};

}  // namespace hg
