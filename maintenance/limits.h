// The limits rewrite: every acting run rebuilds LIMITS.CTL from the pristine LIMITS.OLD, line
// by line with the rewriter of common/limits_lines.h.
//
// A LIMITS.OLD of 32 767 lines is read a buffer at a time and rebuilt line by line into one
// text, the LIMITS.CTL to write: lines and words are views into the read buffer and numbers
// are appended to the text as they are formatted, so no line or word takes an allocation of
// its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_work.h"
#include "common/files.h"
#include "common/limits_lines.h"

namespace hg::maintenance {

struct LimitsRewrite {
  std::string text;              // the rebuilt lines in file order, each ended by CR LF
  std::vector<LineTimes> times;  // the times of each line, in file order
  std::string fromText;          // the old time of every level, as number texts one after another
  std::string toText;            // the new times, likewise
};

// The rebuilt lines of a rewrite, without their CR LF, as views into its text.
std::vector<std::string_view> RewrittenLines(const LimitsRewrite& rewrite);

// Counts the lines of an open LIMITS.OLD and checks the file whole: more lines than a signed
// 16-bit count holds, a level whose time is beyond 16 bits and a file with no level fail.
// Each line left as written adds a note to `notes`, as a run words it.
int16_t CountLines(TextReader& file, std::vector<std::string>& notes);

// Reads the lines of an open file, as a preview shows them. A file that has gained lines
// since they were counted fails the read: its lines would not fit the table made for them.
std::vector<std::string> ReadLines(TextReader& file, int16_t line_count);

// Rewrites lines as read from LIMITS.OLD. A time word outside the signed 16-bit range fails.
LimitsRewrite RewriteLimitsLines(const std::vector<std::string>& lines, int16_t change, int16_t kbyte_switch);

// The messages of the rewrite's steps on the board's files.
inline constexpr Stage kOpenLimitsOld{"ERROR OPENING LIMITS.OLD"};
inline constexpr Stage kReadLimitsOld{"ERROR READING LIMITS.OLD"};
inline constexpr Stage kOpenLimitsCtl{"ERROR OPENING LIMITS.CTL"};
inline constexpr Stage kWriteLimitsCtl{"ERROR WRITING LIMITS.CTL"};

// LIMITS.OLD counted and checked: opened under its open message, read and closed under its
// read message, so that a file the rewrite would fail on fails before anything is changed.
int16_t CountLimitsLines(FileWork& work, const std::string& path, std::vector<std::string>& notes);

// Reads LIMITS.OLD again, opened under its open message, and rewrites every line under its
// read message.
LimitsRewrite AdjustLimits(FileWork& work, const std::string& path, int16_t line_count, int16_t change,
                           int16_t kbyte_switch);

// LIMITS.CTL replaced: opened under its open message, written, fsynced and renamed over it
// under its write message.
void WriteLimits(FileWork& work, const std::string& path, const LimitsRewrite& rewrite);

}  // namespace hg::maintenance
