#include "common/limits_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"

namespace hg {
namespace {

struct Rewritten {
  std::vector<std::string> lines;
  std::vector<LineTimes> times;
  std::optional<std::string> note;
};

Rewritten Rewrite(const std::vector<std::string>& lines, int16_t change, int16_t kbyte_switch = 0) {
  LimitsRewriter rewriter(change, kbyte_switch);
  Rewritten rewritten;
  for (const std::string& line : lines) {
    std::string text;
    rewritten.times.push_back(rewriter.Append(line, text));
    rewritten.lines.push_back(text);
  }
  rewritten.note = rewriter.oddTimeNote();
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

TEST(HoldsWord, AnyCharacterButABlankOrATab) {
  EXPECT_FALSE(HoldsWord(""));
  EXPECT_FALSE(HoldsWord(" \t  \t"));
  EXPECT_TRUE(HoldsWord(" ;"));
  EXPECT_TRUE(HoldsWord("\t\f"));
  EXPECT_TRUE(HoldsWord("10 60"));
}

// Words eight and nine follow only when present.
TEST(RebuildLine, WordsEightAndNine) {
  EXPECT_EQ(RebuildLine(LimitsLine{}), "       ");
  EXPECT_EQ(RebuildLine({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), "1 2 3 4 5 6 7  8 9");
  EXPECT_EQ(RebuildLine({"1", "2", "", "", "", "", "", "", "9"}), "1 2       9");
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
  const Rewritten tabs = Rewrite({"10\t60\t100\t200\t400\t800\t1600", "20\t\t90 \t 200", "a\tb\tc\td\te\tf\tg\th\ti\tj"}, 12);
  const Rewritten blanks = Rewrite({"10 60 100 200 400 800 1600", "20 90 200", "a b c d e f g h i j"}, 12);
  EXPECT_EQ(tabs.lines, (std::vector<std::string>{"10  72 100 200 400 800 1600 ", "20  102 200     ", "a  0 c d e f g  h i"}));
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
       {{60, 60, 60, 0, true}, {0, 0, 0, 1, false}, {90, 78, 60, 0, true}, {0, 0, 0, 3, false},
        {100, 100, 90, 2, true}}},
      // A blank line ahead of the first level: the level is held to its own old time.
      {{"", "10 60"}, -12, 1, {"", "10  60  55  220  440  880  1760 "},
       {{0, 0, 0, 0, false}, {60, 60, 60, 1, true}}},
      // A trailing blank line, the common case, gains no level of 0 minutes.
      {{"10 30 100", "20 60 200", ""}, 48, 1,
       {"10  78  73  292  584  1168  2336 ", "20  108  103  412  824  1648  3296 ", ""},
       {{30, 78, 30, 0, true}, {60, 108, 30, 0, true}, {0, 0, 0, 2, false}}},
  };
  for (const Case& c : cases) {
    const Rewritten rewritten = Rewrite(c.lines, c.change, c.kbyteSwitch);
    EXPECT_EQ(rewritten.lines, c.rebuilt) << c.lines.size();
    EXPECT_EQ(rewritten.times, c.times) << c.lines.size();
  }
}

// The first time word that is not plain is noted.
TEST(LimitsRewriter, FirstOddTimeWord) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {{"10 60", "20 +90", "30 -5", "40 0120", ""}, std::nullopt},
      {{"10 60", "20 3O", "30 abc"}, "line 2: time \"3O\" read as 3"},
      {{"10 abc 100"}, "line 1: time \"abc\" read as 0"},
      {{"", "10"}, "line 2: time \"\" read as 0"},  // a level without a time word
      {{"10 1.5e1"}, "line 1: time \"1.5e1\" read as 15"},
      {{"10 60", "; level time kbytes"}, "line 2: time \"level\" read as 0"},
      {{"10 -"}, "line 1: time \"-\" read as 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rewrite(c.lines, 10).note, c.note) << c.lines.size();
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

// A plain time is an optional sign and decimal digits, in full.
TEST(IsPlainTime, SignAndDigitsInFull) {
  for (const char* word : {"0", "60", "+60", "-5", "007", "99999"}) EXPECT_TRUE(IsPlainTime(word)) << word;
  for (const char* word : {"", "+", "-", "3O", "1.5", "1e2", "&H10", "60%", "--5", " 60"}) {
    EXPECT_FALSE(IsPlainTime(word)) << word;
  }
}

}  // namespace
}  // namespace hg
