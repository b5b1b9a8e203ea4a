/*
 * Runs the setup dialogue against a console that is fed a list of typed answers and keeps a
 * transcript of prompts, echoed answers and screen clears. The full dialogue is checked for its
 * exact screen order and for how odd answers turn into settings, while the directory and
 * single-choice askers are also run by themselves. Answers are consumed strictly in order, so a
 * list has to hold the directory first, then the six settings, with an extra entry after each one
 * that is turned down. A list that runs out makes the dialogue throw Failure, which the last test
 * relies on.
 */
#include "setup/dialogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/platform.h"
#include "tests/support/recording_console.h"

namespace hg::setup {
namespace {

// Taken from the platform, so the expected directories hold whichever separator the build uses.
const std::string kSeparator(1, platform::kDirectorySeparator);
const std::string kPathPrompt = "ENTER THE PATH TO RA  (C:\\RA) : ";

std::string Blanks(size_t count) { return std::string(count, ' '); }

// The screen texts are written out again here instead of shared with the dialogue, so a change of
// wording there has to be made here too. Each ends in its prompt without a line break, because the
// typed answer is echoed on the same row.
const std::string kPeriodScreen =
    "HOURGATE Will Update Its References and Re-start\n"
    "a New Timelog.bbs With the Period You Select.\n"
    "\n" +
    Blanks(15) + "1 = WEEKLY UPDATES\n" + Blanks(15) + "2 = BI-WEEKLY UPDATE\n" + Blanks(15) +
    "3 = MONTHLY UPDATE\n"
    "SELECT 1, 2, or 3 : ";
const std::string kRangeScreen = "Hourgate Will Add or Subtract this Range to LIMITS.CTL\n" + Blanks(13) +
                                 "0 = 60 MIN in 10 min steps\n" + Blanks(13) + "1 = 48 MIN in 8 min steps\n" +
                                 Blanks(13) + "2 = 36 MIN in 6 min steps\n" + Blanks(13) +
                                 "3 = 24 MIN in 4 min steps\n" + Blanks(13) +
                                 "4 = 12 MIN in 2 min steps\n"
                                 "SELECT 0, 1, 2, 3, or 4 : ";
const std::string kKbyteScreen =
    "You May Keep Your Original K-BYTES IN LIMITS.CTL\n"
    "or Automatically Set The Max K-BYTES That Each Sec\n"
    "Levels' Time and Baud Rate will Allow\n" +
    Blanks(13) + "0 = Skip Auto K-BYTES\n" + Blanks(13) +
    "1 = Adjust K-BYTES Each Logon\n"
    "SELECT 0, or 1 : ";
// This prompt has no blank after its colon, unlike the others, so a typed -1 shows as "SELECT 0,
// or 1 :-1".
const std::string kDeleteScreen =
    "If you Wish a More Realistic Timelog Graph\n"
    "HOURGATE will Delete The Old Timelog.bbs Each Period\n" +
    Blanks(13) + "0 = Do Not Delete Timelog.bbs\n" + Blanks(13) +
    "1 = YES DELETE! TIMELOG.BBS EACH PERIOD\n"
    "SELECT 0, or 1 :";
// The month and day questions have no screen lines, so after a refusal just the error line and the
// prompt appear.
const std::string kMonthScreen = "ENTER TODAYS MONTH 1 - 12 : ";
const std::string kDayScreen = "ENTER TODAYS DATE 1 - 31 : ";

// Refused answers repeat their screen under one error line.
TEST(SetupDialogueTest, RefusedAnswers) {
  // Every question gets at least one answer just outside its range before a good one: 0 is below
  // the period's 1, 5 is above the range's 4, and the month is tried on both sides with 13 and 0.
  test::RecordingConsole console({"ra", "0", "3", "5", "4", "2", "1", "-1", "1", "13", "0", "12", "32", "31"});
  const SetupAnswers answers = SetupDialogue(console);

  EXPECT_EQ(answers.raDirectory, "ra" + kSeparator);
  EXPECT_EQ(answers.settings, (ControlSettings{3, 4, 1, 1, 12, 31, 0, 0}));
  // The banner is followed at once by the clear that opens the directory question. A refusal puts
  // its clear before the error line, and nothing is cleared after the final 31, since the last
  // screen is left standing.
  const std::string expected =
      test::kClear + "HOURGATE CONFIG VER 2   (c) the HOURGATE developers\n\n" +  //
      test::kClear + kPathPrompt + "ra\n" +                                      //
      test::kClear + kPeriodScreen + "0\n" +                                     //
      test::kClear + "ERROR! ...  MUST BE 1, 2 or 3\n" + kPeriodScreen + "3\n" +  //
      test::kClear + kRangeScreen + "5\n" +                                      //
      test::kClear + "ERROR! ... MUST BE 0, 1, 2, 3, 4\n" + kRangeScreen + "4\n" +  //
      test::kClear + kKbyteScreen + "2\n" +                                        //
      test::kClear + "ERROR! ... MUST BE 0 or 1\n" + kKbyteScreen + "1\n" +        //
      test::kClear + kDeleteScreen + "-1\n" +                                      //
      test::kClear + "ERROR! ... MUST BE 0 or 1\n" + kDeleteScreen + "1\n" +       //
      test::kClear + kMonthScreen + "13\n" +                                       //
      test::kClear + "ERROR! ... MONTH MUST BE 1 - 12\n" + kMonthScreen + "0\n" +  //
      test::kClear + "ERROR! ... MONTH MUST BE 1 - 12\n" + kMonthScreen + "12\n" +  //
      test::kClear + kDayScreen + "32\n" +                                          //
      test::kClear + "ERROR ... DAY MUST BE 1 - 31\n" + kDayScreen + "31\n";
  EXPECT_EQ(console.transcript(), expected);
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SetupDialogueTest, AnswerToValue) {
  // A refused answer reaches AskChoice, which prints the error line and repeats the screen. One
  // asked again is turned down earlier, by the text prompt, because it does not form a single
  // field; it gives "Redo from start" and no error line.
  enum class Outcome { kAccepted, kRefused, kAskedAgain };
  struct Case {
    size_t question;  // 0 period ... 5 day
    const char* typed;
    Outcome outcome;
    int16_t value;  // when accepted
  };
  // Halves round to the even neighbour before the range check: 1.5 and 2.5 both give 2, 3.5 gives
  // 4 and is too high for the period, yet 4.5 gives 4 and fits the range question. Blanks inside a
  // number are skipped, so "1 2" is 12, while the quoted "1,2" is one field whose number stops at
  // the comma, giving 1.
  constexpr Case cases[] = {
      {0, "2x", Outcome::kAccepted, 2},
      {0, "x2", Outcome::kRefused, 0},
      {0, "1.5", Outcome::kAccepted, 2},
      {0, "2.5", Outcome::kAccepted, 2},
      {0, "3.5", Outcome::kRefused, 0},
      {0, "", Outcome::kRefused, 0},
      {0, "3%", Outcome::kAccepted, 3},
      {0, "1.5%", Outcome::kRefused, 0},
      {0, "1,2", Outcome::kAskedAgain, 0},
      {0, "\"3\" x", Outcome::kAskedAgain, 0},
      // A number needs a digit in its whole part or fraction, or after the mark of an & form.
      {1, "", Outcome::kRefused, 0},
      {1, "abc", Outcome::kRefused, 0},
      {1, "-", Outcome::kRefused, 0},
      {1, ".", Outcome::kRefused, 0},
      {1, "E5", Outcome::kRefused, 0},
      {1, "&", Outcome::kRefused, 0},
      {1, "&H", Outcome::kRefused, 0},
      {1, "&O", Outcome::kRefused, 0},
      {1, "&H 1", Outcome::kRefused, 0},
      {1, "0", Outcome::kAccepted, 0},
      {1, ".0", Outcome::kAccepted, 0},
      {1, "-0", Outcome::kAccepted, 0},
      {1, "0.", Outcome::kAccepted, 0},
      {1, "&H1", Outcome::kAccepted, 1},
      {1, "&0", Outcome::kAccepted, 0},
      {1, "4.5", Outcome::kAccepted, 4},
      {1, "4.6", Outcome::kRefused, 0},
      {1, "-0.4", Outcome::kAccepted, 0},
      {1, "32767", Outcome::kRefused, 0},
      {1, "32768", Outcome::kRefused, 0},
      {1, "-32769", Outcome::kRefused, 0},
      {1, "&H10000", Outcome::kRefused, 0},
      {1, "1E400", Outcome::kRefused, 0},
      {1, "1.0&", Outcome::kRefused, 0},
      {2, "2", Outcome::kRefused, 0},
      {2, "no", Outcome::kRefused, 0},
      {3, "", Outcome::kRefused, 0},
      {3, "1", Outcome::kAccepted, 1},
      {4, "1 2", Outcome::kAccepted, 12},
      {4, "\"1,2\"", Outcome::kAccepted, 1},
      {4, "  \" 11 \"  ", Outcome::kAccepted, 11},
      {4, "&HC", Outcome::kAccepted, 12},
      {5, "31", Outcome::kAccepted, 31},  // in February: the day is not checked against the month
      {5, "1e400", Outcome::kRefused, 0},
      {5, "0", Outcome::kRefused, 0},
  };
  // Indexed by Case::question, so the order must match the order in which the dialogue asks.
  constexpr int16_t ControlSettings::*kFields[] = {
      &ControlSettings::period,       &ControlSettings::range,     &ControlSettings::kbyteSwitch,
      &ControlSettings::deleteSwitch, &ControlSettings::lastMonth, &ControlSettings::lastDay};
  // Valid answers for the questions a case does not target; defaultSettings holds the same values
  // as numbers and must change with them. Month 2 is what makes the accepted day 31 a day in
  // February.
  const std::vector<std::string> defaults = {"1", "0", "0", "0", "2", "1"};
  const ControlSettings defaultSettings{1, 0, 0, 0, 2, 1, 0, 0};

  for (const Case& c : cases) {
    std::vector<std::string> typed = {"ra"};
    for (size_t question = 0; question < defaults.size(); ++question) {
      if (question == c.question) {
        typed.push_back(c.typed);
        // An accepted answer takes the place of the default; otherwise the default follows as the
        // second try. For question 1 with "4.6" the list is ra, 1, 4.6, 0, 0, 0, 2, 1.
        if (c.outcome == Outcome::kAccepted) continue;
      }
      typed.push_back(defaults[question]);
    }
    test::RecordingConsole console(typed);
    const SetupAnswers answers = SetupDialogue(console);

    ControlSettings expected = defaultSettings;
    if (c.outcome == Outcome::kAccepted) expected.*kFields[c.question] = c.value;
    EXPECT_EQ(answers.settings, expected) << c.typed;
    // No screen or prompt contains "ERROR", so the count equals the number of refusals.
    EXPECT_EQ(CountOf(console.transcript(), "ERROR"), c.outcome == Outcome::kRefused ? 1u : 0u) << c.typed;
    EXPECT_EQ(CountOf(console.transcript(), "Redo from start"), c.outcome == Outcome::kAskedAgain ? 1u : 0u)
        << c.typed;
  }
}

// The answer is ended with a separator, and asked again when empty.
TEST(AskRaDirectoryTest, SeparatorAndEmptyAnswer) {
  struct Case {
    std::vector<std::string> typed;
    std::string directory;
    std::string transcript;
  };
  // Each new ask starts with a clear, so an empty answer adds another whole copy of this text; the
  // clear after the accepted answer is added per case.
  const std::string asked = test::kClear + kPathPrompt;
  const Case cases[] = {
      {{"C:\\RA"}, "C:\\RA" + kSeparator, asked + "C:\\RA\n" + test::kClear},
      {{"C:\\RA" + kSeparator}, "C:\\RA" + kSeparator, asked + "C:\\RA" + kSeparator + "\n" + test::kClear},
      {{"C:"}, "C:" + kSeparator, asked + "C:\n" + test::kClear},
      {{"", "   ", "\t", "  /bbs/ra  "},
       "/bbs/ra" + kSeparator,
       asked + "\n" + asked + "   \n" + asked + "\t\n" + asked + "  /bbs/ra  \n" + test::kClear},
      {{"\"My Board\""}, "My Board" + kSeparator, asked + "\"My Board\"\n" + test::kClear},
      // More than one field is refused by the prompt itself: no clear, no example taken.
      {{"C:\\RA,X", "ra"},
       "ra" + kSeparator,
       asked + "C:\\RA,X\n\nRedo from start\n" + kPathPrompt + "ra\n" + test::kClear},
  };
  for (const Case& c : cases) {
    test::RecordingConsole console(c.typed);
    EXPECT_EQ(AskRaDirectory(console), c.directory) << c.typed.back();
    EXPECT_EQ(console.transcript(), c.transcript) << c.typed.back();
  }
}

TEST(AskChoiceTest, AnyRangeAndScreenFromItsDescription) {
  constexpr std::string_view screen[] = {"pick", ""};
  const Choice choice{screen, "? ", -2, -1, "bad"};
  // 0 and -3 miss the range -2 to -1 by one at either end, and -1.5 rounds to the even -2, which
  // is the inclusive lower end.
  test::RecordingConsole console({"0", "-3", "-1.5"});
  EXPECT_EQ(AskChoice(console, choice), -2);
  EXPECT_EQ(console.transcript(),
            "pick\n\n? 0\n" + test::kClear + "bad\npick\n\n? -3\n" + test::kClear + "bad\npick\n\n? -1.5\n");
}

// Ended input fails wherever it ends.
TEST(SetupDialogueTest, EndedInput) {
  // A complete run needs seven answers, so even all six leave the day question without input; 0
  // stops at the directory.
  for (size_t given = 0; given <= 6; ++given) {
    std::vector<std::string> typed = {"ra", "1", "0", "0", "0", "1"};
    typed.resize(given);
    test::RecordingConsole console(typed);
    EXPECT_THROW(SetupDialogue(console), Failure) << given;
  }
}

}  // namespace
}  // namespace hg::setup
