// The lines of RA's limits files, LIMITS.CTL and LIMITS.OLD, and the rewrite that every acting
// run of HOURGATE makes of LIMITS.OLD into LIMITS.CTL. HGSETUP makes the same rewrite to tell
// HOURGATE's last LIMITS.CTL from one that the sysop wrote.
//
// A line is split into words at blanks and tabs. A line is a level when its second word, the
// time limit in minutes, is one number as a whole; the time takes the run's change unless
// the floor rule forbids it, and words 3 to 7, the K-byte limits, are recomputed from the new
// time when the K-byte switch is on. A level is rebuilt with one fixed spacing. A line
// without words is written empty; any other line, a comment, a single word or a time word
// that is no number, is written as it was read: what the sysop wrote is never turned into a
// level of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/files.h"

namespace hg {

inline constexpr std::string_view kNoLevels = "holds no levels";
inline constexpr std::string_view kTooManyLines = "more lines than a 16-bit count holds";
// The most lines a limits file may have: a signed 16-bit count holds them.
inline constexpr size_t kMostLimitsLines = 32767;

// Words 1 to 9 of a line, each a run of characters other than the blank and the tab; later
// ones are dropped. Word 1 is the security level, word 2 the time, words 3 to 7 the K-byte
// limits.
using LimitsLine = std::array<std::string_view, 9>;

// What a line of a limits file is to the rewrite.
enum class LineKind {
  kLevel,    // its time word is a number
  kEmpty,    // it has no word: written empty
  kComment,  // its first word begins with ';': left as written
  kNoTime,   // it has one word: left as written
  kOddTime,  // its time word is no number: left as written
};

// The time word of one line before and after the rewrite, and the floor it was held to.
struct LineTimes {
  int16_t oldTime = 0;
  int16_t newTime = 0;
  int16_t floor = 0;      // the old time of the nearest level above; else its own
  size_t floorLine = 0;   // that line, counted from 0
  LineKind kind = LineKind::kLevel;  // the times of a line that is no level are 0

  bool operator==(const LineTimes&) const = default;
};

// The word of `line` that starts at or after `at`, with `at` moved past it; empty when the
// line has no more.
std::string_view NextWord(std::string_view line, size_t& at);

// The first `most` words of a line, the later ones left empty: a check of a line needs only
// its level and its time.
LimitsLine SplitWords(std::string_view line, size_t most = std::tuple_size_v<LimitsLine>);

// The floor rule: a line takes the change only when its new time does not fall below
// `floor`, the old time of the nearest line above with words (for the first, its own).
int16_t NewTime(int16_t old_time, int16_t change, int16_t floor);

// Whether the words of a line are a level: their second word is, whole, one number as the
// conversion reads it (common/number_text.h), "30", "30.0", "3e1", "&H1E"; else what they are.
LineKind KindOf(const LimitsLine& words);

// Why a line of one word or with a time word that is no number is left as written: `time
// "3O" is not a whole number`, `no time word`.
std::string LeftLineReason(const LimitsLine& words);

// The rewrite of a limits file made line by line, as its lines come.
class LimitsRewriter {
 public:
  LimitsRewriter(int16_t change, int16_t kbyte_switch) : change_(change), kbyteSwitch_(kbyte_switch) {}

  // Appends the next line rebuilt, or as read when it is no level, without a line end, to
  // `text`, and gives its times. A time word beyond 16 bits fails, naming the line.
  LineTimes Append(std::string_view line, std::string& text);

 private:
  int16_t change_;
  int16_t kbyteSwitch_;
  size_t index_ = 0;               // of the next line
  std::optional<int16_t> floor_;   // the old time of the nearest level above
  size_t floorLine_ = 0;           // that line
};

// How a program words its notes of the lines left as written: after each line's reason, and
// after the count of those beyond the noted ones ("7 more lines").
struct LeftLinesWording {
  std::string_view each;
  std::string_view more;
};
inline constexpr LeftLinesWording kRunWording{"; line left as written", "left as written"};
inline constexpr LeftLinesWording kSetupWording{"; HOURGATE will leave the line as written",
                                                "HOURGATE will leave as written"};
// The most lines left as written that a read notes one by one.
inline constexpr size_t kMostNotedLines = 10;

// The check of a whole limits file, line by line as it is read, that HOURGATE makes of
// LIMITS.OLD before it changes anything and HGSETUP of LIMITS.CTL before it copies it: more
// lines than a 16-bit count holds, a level whose time is beyond 16 bits, or no level at all
// fails, on the path given. Each line left as written that is no comment gains a note in
// `notes`, at once, so that a later failure does not hide it: `<path>: line 3: time "3O" is
// not a whole number; line left as written`, the first kMostNotedLines, then one for the rest.
class LimitsCheck {
 public:
  LimitsCheck(std::string path, const LeftLinesWording& wording, std::vector<std::string>& notes)
      : path_(std::move(path)), wording_(wording), notes_(notes) {}

  void Take(std::string_view line);

  // After the last line: fails when no line was a level, else notes the lines left beyond
  // those noted and gives the count of lines.
  int16_t Finish();

 private:
  std::string path_;
  LeftLinesWording wording_;
  std::vector<std::string>& notes_;
  size_t lines_ = 0;
  size_t left_ = 0;  // lines left as written that are no comments
  bool levels_ = false;
};

// A whole limits file checked, read from where it stands to its end; gives the count of
// lines. HGSETUP's LIMITS.CTL is checked with its wording, HOURGATE's LIMITS.OLD with a run's.
int16_t CheckLimitsFile(TextReader& file, const LeftLinesWording& wording, std::vector<std::string>& notes);

}  // namespace hg
