// The limits rewrite: every acting run rebuilds LIMITS.CTL from the pristine LIMITS.OLD. The
// second word of each line, the time limit in minutes, takes the run's change unless the
// floor rule forbids it; words 3 to 7, the K-byte limits, are recomputed from the new time
// when the K-byte switch is on. Every line is rebuilt with one fixed spacing.
//
// A LIMITS.OLD of 32 767 lines is read a buffer at a time and rebuilt line by line into one
// text, the LIMITS.CTL to write: lines and words are views into the read buffer and numbers
// are appended to the text as they are formatted, so no line or word takes an allocation of
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_work.h"
#include "common/files.h"
#include "maintenance/run_stages.h"

namespace hg::maintenance {

// Words 1 to 9 of a line, each a run of characters other than the blank; later ones are
// dropped. Word 1 is the security level, word 2 the time, words 3 to 7 the K-byte limits.
using LimitsLine = std::array<std::string_view, 9>;

// The time word of one line before and after the rewrite, and the floor it was held to.
struct LineTimes {
  int16_t oldTime = 0;
  int16_t newTime = 0;
  int16_t floor = 0;  // the old time of the line before; for the first line, its own

  bool operator==(const LineTimes&) const = default;
};

struct LimitsRewrite {
  std::string text;              // the rebuilt lines in file order, each ended by CR LF
  std::vector<LineTimes> times;  // the times of each line, in file order
  std::string fromText;          // the old time of every line, as number texts one after another
  std::string toText;            // the new times, likewise
};

// The rebuilt lines of a rewrite, without their CR LF, as views into its text.
std::vector<std::string_view> RewrittenLines(const LimitsRewrite& rewrite);

// Counts the lines of an open file. More lines than a signed 16-bit count holds is a failure.
int16_t CountLines(TextReader& file);

// Reads the lines of an open file, as a preview shows them. A file that has gained lines
// since they were counted fails the read: its lines would not fit the table made for them.
std::vector<std::string> ReadLines(TextReader& file, int16_t line_count);

// LIMITS.OLD counted: opened under its open stage, read and closed under its read stage.
int16_t CountLimitsLines(FileWork& work, const std::string& path);

// Reads LIMITS.OLD again, opened under its open stage, and rewrites every line under its
// read stage.
LimitsRewrite AdjustLimits(FileWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch);

// Rewrites lines as read from LIMITS.OLD. A time word outside the signed 16-bit range fails.
LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change, int16_t kbyte_switch);

LimitsLine SplitWords(std::string_view line);

// Words 1 to 7 each followed by a blank, then a blank and word 8, then a blank and word 9,
// each of those two only when it is not empty.
std::string RebuildLine(const LimitsLine& words);

// The floor rule: a line takes the change only when its new time does not fall below
// `floor`, the old time of the line before (for the first line, its own old time).
int16_t NewTime(int16_t old_time, int16_t change, int16_t floor);

// LIMITS.CTL replaced: opened under its open stage, written and put in place under its write
// stage.
void WriteLimits(FileWork& work, const std::string& path, const LimitsRewrite& rewrite);

}  // namespace hg::maintenance
