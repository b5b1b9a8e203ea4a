#include "common/limits_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/number_text.h"

namespace hg {
namespace {

using enum LineKind;

struct Rewritten {
  std::vector<std::string> lines;
  std::vector<LineTimes> times;
};

Rewritten Rewrite(const std::vector<std::string>& lines, int16_t change, int16_t kbyte_switch = 0) {
  LimitsRewriter rewriter(change, kbyte_switch);
  Rewritten rewritten;
  for (const std::string& line : lines) {
    std::string text;
    rewritten.times.push_back(rewriter.Append(line, text));
    rewritten.lines.push_back(text);
  }
  return rewritten;
}

// Blanks and tabs separate the words, and nine words are kept.
TEST(SplitWords, BlanksTabsAndNineWords) {
  EXPECT_EQ(SplitWords("  a  b\tc   d "), (LimitsLine{"a", "b", "c", "d", "", "", "", "", ""}));
  EXPECT_EQ(SplitWords("\t10\t\t60 \t100\t"), (LimitsLine{"10", "60", "100", "", "", "", "", "", ""}));
  EXPECT_EQ(SplitWords("1 2 3 4 5 6 7 8 9 10"), (LimitsLine{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(SplitWords("a\x0b" "b\fc"), (LimitsLine{"a\x0b" "b\fc", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(SplitWords(""), LimitsLine{});
  EXPECT_EQ(SplitWords(" \t "), LimitsLine{});
}

// A level's words eight and nine each follow a blank of their own, only when present.
TEST(LimitsRewriter, WordsEightAndNine) {
  EXPECT_EQ(Rewrite({"1 2", "1 2 3 4 5 6 7 8", "1 2 3 4 5 6 7 8 9"}, 0).lines,
            (std::vector<std::string>{"1  2      ", "1  2 3 4 5 6 7  8", "1  2 3 4 5 6 7  8 9"}));
}

// The new time takes the change only down to the floor.
TEST(NewTime, ChangeDownToTheFloor) {
  EXPECT_EQ(NewTime(90, -24, 60), 66);
  EXPECT_EQ(NewTime(90, -30, 60), 60);  // reaching the floor exactly is allowed
  EXPECT_EQ(NewTime(100, -12, 90), 100);
  EXPECT_EQ(NewTime(60, 30, 120), 60);
  EXPECT_EQ(NewTime(32767, 1, 0), 32767);  // the sum wraps below the floor
}

// Tabs separate words as blanks do, as some editors write them. What is written keeps the
// fixed blank spacing, and what follows the ninth word is dropped.
TEST(LimitsRewriter, TabsBetweenWords) {
  const Rewritten tabs = Rewrite({"10\t60\t100\t200\t400\t800\t1600", "20\t\t90 \t 200", "a\t2\tc\td\te\tf\tg\th\ti\tj"}, 12);
  const Rewritten blanks = Rewrite({"10 60 100 200 400 800 1600", "20 90 200", "a 2 c d e f g h i j"}, 12);
  EXPECT_EQ(tabs.lines, (std::vector<std::string>{"10  72 100 200 400 800 1600 ", "20  102 200     ", "a  2 c d e f g  h i"}));
  EXPECT_EQ(tabs.lines, blanks.lines);
  EXPECT_EQ(tabs.times, blanks.times);
}

// A line without words is no level: written empty, with no K-byte words and times of 0,
// and the next line with words is held to the old time of the nearest line above with words.
TEST(LimitsRewriter, LineWithoutWords) {
  struct Case {
    std::vector<std::string> lines;
    int16_t change, kbyteSwitch;
    std::vector<std::string> rebuilt;
    std::vector<LineTimes> times;
  };
  const Case cases[] = {
      {{"10 60", "", "20 90", " \t ", "30 100"}, -12, 0,
       {"10  60      ", "", "20  78      ", "", "30  100      "},
       {{60, 60, 60, 0, kLevel}, {0, 0, 0, 1, kEmpty}, {90, 78, 60, 0, kLevel}, {0, 0, 0, 3, kEmpty},
        {100, 100, 90, 2, kLevel}}},
      // A blank line ahead of the first level: the level is held to its own old time.
      {{"", "10 60"}, -12, 1, {"", "10  60  55  220  440  880  1760 "},
       {{0, 0, 0, 0, kEmpty}, {60, 60, 60, 1, kLevel}}},
      // A trailing blank line, the common case, gains no level of 0 minutes.
      {{"10 30 100", "20 60 200", ""}, 48, 1,
       {"10  78  73  292  584  1168  2336 ", "20  108  103  412  824  1648  3296 ", ""},
       {{30, 78, 30, 0, kLevel}, {60, 108, 30, 0, kLevel}, {0, 0, 0, 2, kEmpty}}},
  };
  for (const Case& c : cases) {
    const Rewritten rewritten = Rewrite(c.lines, c.change, c.kbyteSwitch);
    EXPECT_EQ(rewritten.lines, c.rebuilt) << c.lines.size();
    EXPECT_EQ(rewritten.times, c.times) << c.lines.size();
  }
}

// A line whose time word is no number as a whole, or that has no time word, or a comment,
// is written as read and passed over by the floor rule.
TEST(LimitsRewriter, LinesLeftAsWritten) {
  struct Case {
    std::string line;
    LineKind kind;
  };
  const Case cases[] = {
      {"; RA limits - a sysop's note a b c d e f g h", kComment},
      {";10 30 100", kComment},
      {"20 3O 100 200", kOddTime},
      {"20 abc", kOddTime},
      {"20 x60", kOddTime},
      {"20 60x", kOddTime},
      {"20 1e", kOddTime},
      {"20 &H", kOddTime},
      {"20 --5", kOddTime},
      {"20 -", kOddTime},
      {"20 +", kOddTime},
      {"20 5-", kOddTime},
      {"20 12a", kOddTime},
      {"50", kNoTime},
      {"\t 20\t3O \t100\t", kOddTime},
  };
  for (const int16_t kbyte_switch : {int16_t{0}, int16_t{1}}) {
    for (const Case& c : cases) {
      // Line 1 is held to its own time, line 3 to line 1's: a change of -16 lowers neither.
      const Rewritten rewritten = Rewrite({"10 30", c.line, "30 40"}, -16, kbyte_switch);
      EXPECT_EQ(rewritten.lines[1], c.line);
      EXPECT_EQ(rewritten.times[1], (LineTimes{0, 0, 0, 1, c.kind})) << c.line;
      EXPECT_EQ(rewritten.times[2], (LineTimes{40, 40, 30, 0, kLevel})) << c.line;
    }
  }
}

// A time word that the conversion reads whole is a level, in any of its forms.
TEST(LimitsRewriter, TimeWordsThatAreNumbers) {
  struct Case {
    std::string line;
    std::string rebuilt;
  };
  const Case cases[] = {{"10 30.0 100", "10  30 100     "}, {"10 3e1", "10  30      "},
                        {"10 &H1E", "10  30      "},      {"10 +30", "10  30      "},
                        {"10 30%", "10  30      "},       {"10 29.5", "10  30      "},
                        {"10 &O36", "10  30      "},      {"10 .3D2", "10  30      "}};
  for (const Case& c : cases) {
    const Rewritten rewritten = Rewrite({c.line}, 0);
    EXPECT_EQ(rewritten.lines, std::vector<std::string>{c.rebuilt}) << c.line;
    EXPECT_EQ(rewritten.times[0].kind, kLevel) << c.line;
  }
}

// A time word of a sign and a few digits reads as the general conversion reads it, on
// either side of the four digits that are read without it.
TEST(LimitsRewriter, DecimalTimesAsTheConversionReadsThem) {
  for (const std::string word : {"0", "-0", "+0", "7", "0030", "+5", "-5", "9999", "-9999", "00030", "10000",
                                 "-10000", "32767", "-32768", "000000000042"}) {
    const Rewritten rewritten = Rewrite({"10 " + word}, 0);
    EXPECT_EQ(rewritten.times[0].kind, kLevel) << word;
    EXPECT_EQ(rewritten.times[0].oldTime, ToInt16(ParseNumber(word))) << word;
  }
}

// Recomputed K-byte words are the new time less 5, times 1, 4, 8, 16 and 32, and 0 where
// that would fall below 0.
TEST(LimitsRewriter, KbyteWordsFromSmallTimes) {
  struct Case {
    std::string time;
    std::string rebuilt;
  };
  const Case cases[] = {{"0", "1  0  0  0  0  0  0 "}, {"1", "1  1  0  0  0  0  0 "},
                        {"3", "1  3  0  0  0  0  0 "}, {"4", "1  4  0  0  0  0  0 "},
                        {"5", "1  5  0  0  0  0  0 "}, {"6", "1  6  1  4  8  16  32 "},
                        {"-32768", "1 -32768  0  0  0  0  0 "}};
  for (const Case& c : cases) {
    EXPECT_EQ(Rewrite({"1 " + c.time + " 9 9 9 9 9"}, 0, 1).lines, std::vector<std::string>{c.rebuilt}) << c.time;
  }
}

// A time beyond 16 bits fails, naming the line and the value.
TEST(LimitsRewriter, TimeBeyond16Bits) {
  struct Case {
    std::vector<std::string> lines;
    std::string reason;
  };
  const Case cases[] = {{{"1 60", "", "2 32768"}, "line 3: 32768 is beyond -32768..32767"},
                        {{"1 -32769"}, "line 1: -32769 is beyond -32768..32767"},
                        {{"1\t000040000"}, "line 1: 40000 is beyond -32768..32767"},
                        {{"1 4e4"}, "line 1: 40000 is beyond -32768..32767"},
                        {{"1 32767.5"}, "line 1: 32767.5 is beyond -32768..32767"}};
  for (const Case& c : cases) {
    try {
      Rewrite(c.lines, 0);
      ADD_FAILURE() << c.reason;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

struct Checked {
  int16_t lines = 0;
  std::vector<std::string> notes;
};

Checked Check(const std::vector<std::string>& lines, const LeftLinesWording& wording = kRunWording) {
  Checked checked;
  LimitsCheck check("/ra/LIMITS.OLD", wording, checked.notes);
  for (const std::string& line : lines) check.Take(line);
  checked.lines = check.Finish();
  return checked;
}

// Each line left as written is noted, but a comment is not.
TEST(LimitsCheck, NotesOfLinesLeftAsWritten) {
  const std::string at = "/ra/LIMITS.OLD: ";
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {{"10 60", "20 +90", "30 -5", "40 0120", "50 3e1", "60 &H1E", "70 30%", ""}, {}},
      {{"; level time kbytes", "10 60", " ;", "; 40000"}, {}},
      {{"10 60", "20 3O", "30 abc", "", "50"},
       {at + "line 2: time \"3O\" is not a whole number; line left as written",
        at + "line 3: time \"abc\" is not a whole number; line left as written",
        at + "line 5: no time word; line left as written"}},
      {{"10 60", "20 40000x"}, {at + "line 2: time \"40000x\" is not a whole number; line left as written"}},
  };
  for (const Case& c : cases) {
    const Checked checked = Check(c.lines);
    EXPECT_EQ(checked.lines, static_cast<int16_t>(c.lines.size()));
    EXPECT_EQ(checked.notes, c.notes) << c.lines[1];
  }
  EXPECT_EQ(Check({"10 60", "20 x"}, kSetupWording).notes,
            std::vector<std::string>{at + "line 2: time \"x\" is not a whole number; HOURGATE will leave the line as written"});
}

// Ten lines are noted one by one, the rest in one note; comments between them are not.
TEST(LimitsCheck, NotesOfTenLinesAtMost) {
  struct Case {
    size_t odd;
    const LeftLinesWording& wording;
    std::string each;
    std::optional<std::string> more;
  };
  const Case cases[] = {
      {10, kRunWording, "; line left as written", std::nullopt},
      {17, kRunWording, "; line left as written", "7 more lines left as written"},
      {11, kSetupWording, "; HOURGATE will leave the line as written", "1 more line HOURGATE will leave as written"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"10 60"};
    std::vector<std::string> notes;
    for (size_t i = 0; i < c.odd; ++i) {
      lines.push_back("20 x");
      lines.push_back("; a comment");
      if (i < 10) {
        notes.push_back("/ra/LIMITS.OLD: line " + std::to_string(2 * i + 2) + ": time \"x\" is not a whole number" + c.each);
      }
    }
    if (c.more) notes.push_back("/ra/LIMITS.OLD: " + *c.more);
    EXPECT_EQ(Check(lines, c.wording).notes, notes) << c.odd;
  }
}

// A file without a level, a level's time beyond 16 bits and more lines than a 16-bit count
// fail, on the path given; a time beyond 16 bits where the line is no level does not.
TEST(LimitsCheck, Failures) {
  struct Case {
    std::vector<std::string> lines;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "holds no levels"},
      {{"", " \t "}, "holds no levels"},
      {{"; 10 30", "10", "20 3O", "x60", ""}, "holds no levels"},
      {{"10 60", "20 3O", "30 40000", "40 50"}, "line 3: 40000 is beyond -32768..32767"},
      {{"10 -32769"}, "line 1: -32769 is beyond -32768..32767"},
      {std::vector<std::string>(32768, "10 60"), "more lines than a 16-bit count holds"},
  };
  for (const Case& c : cases) {
    try {
      Check(c.lines);
      ADD_FAILURE() << c.reason;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.path(), "/ra/LIMITS.OLD");
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

}  // namespace
}  // namespace hg
