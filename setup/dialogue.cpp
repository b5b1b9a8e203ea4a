#include "setup/dialogue.h"

#include <iterator>
#include <optional>
#include <utility>

#include "common/board_paths.h"
#include "common/number_text.h"

namespace hg::setup {

namespace {

constexpr std::string_view kRaDirectoryPrompt = "ENTER THE PATH TO RA  (C:\\RA) : ";

constexpr std::string_view kPeriodScreen[] = {
    "HOURGATE Will Update Its References and Re-start",
    "a New Timelog.bbs With the Period You Select.",
    "",
    "               1 = WEEKLY UPDATES",
    "               2 = BI-WEEKLY UPDATE",
    "               3 = MONTHLY UPDATE",
};

constexpr std::string_view kRangeScreen[] = {
    "Hourgate Will Add or Subtract this Range to LIMITS.CTL",
    "             0 = 60 MIN in 10 min steps",
    "             1 = 48 MIN in 8 min steps",
    "             2 = 36 MIN in 6 min steps",
    "             3 = 24 MIN in 4 min steps",
    "             4 = 12 MIN in 2 min steps",
};

constexpr std::string_view kKbyteScreen[] = {
    "You May Keep Your Original K-BYTES IN LIMITS.CTL",
    "or Automatically Set The Max K-BYTES That Each Sec",
    "Levels' Time and Baud Rate will Allow",
    "             0 = Skip Auto K-BYTES",
    "             1 = Adjust K-BYTES Each Logon",
};

constexpr std::string_view kDeleteScreen[] = {
    "If you Wish a More Realistic Timelog Graph",
    "HOURGATE will Delete The Old Timelog.bbs Each Period",
    "             0 = Do Not Delete Timelog.bbs",
    "             1 = YES DELETE! TIMELOG.BBS EACH PERIOD",
};

struct Question {
  int16_t ControlSettings::*field;
  Choice choice;
};

// In the order asked. The month and the day have no screen lines: the prompt stands alone.
constexpr Question kQuestions[] = {
    {&ControlSettings::period,
     {kPeriodScreen, "SELECT 1, 2, or 3 : ", 1, 3, "ERROR! ...  MUST BE 1, 2 or 3"}},
    {&ControlSettings::range,
     {kRangeScreen, "SELECT 0, 1, 2, 3, or 4 : ", 0, 4, "ERROR! ... MUST BE 0, 1, 2, 3, 4"}},
    {&ControlSettings::kbyteSwitch,
     {kKbyteScreen, "SELECT 0, or 1 : ", 0, 1, "ERROR! ... MUST BE 0 or 1"}},
    {&ControlSettings::deleteSwitch,
     {kDeleteScreen, "SELECT 0, or 1 :", 0, 1, "ERROR! ... MUST BE 0 or 1"}},
    {&ControlSettings::lastMonth,
     {{}, "ENTER TODAYS MONTH 1 - 12 : ", 1, 12, "ERROR! ... MONTH MUST BE 1 - 12"}},
    {&ControlSettings::lastDay,
     {{}, "ENTER TODAYS DATE 1 - 31 : ", 1, 31, "ERROR ... DAY MUST BE 1 - 31"}},
};

// The value of an answer, or nothing when it holds no number (no digit read: an empty
// answer, `abc`, `-`, `&H`) or does not convert to 16 bits (beyond a double, a misplaced type
// mark, outside -32768..32767 after rounding): such an answer is simply not a value in range.
std::optional<int16_t> ValueOf(std::string_view answer) {
  if (!ReadsDigit(answer)) return std::nullopt;
  const std::optional<double> value = NumberIn(answer);
  if (!value || !FitsInt16(*value)) return std::nullopt;
  return ToInt16(*value);
}

}  // namespace

std::string AskRaDirectory(Console& console) {
  std::string directory;
  while (directory.empty()) {
    ClearScreen(console);
    directory = AskText(console, kRaDirectoryPrompt);
  }
  ClearScreen(console);
  return EndedAsDirectory(std::move(directory));
}

int16_t AskChoice(Console& console, const Choice& choice) {
  for (;;) {
    for (const std::string_view line : choice.screen) WriteLine(console, {line});
    const std::optional<int16_t> value = ValueOf(AskText(console, choice.prompt));
    if (value && *value >= choice.lowest && *value <= choice.highest) return *value;
    ClearScreen(console);
    WriteLine(console, {choice.errorLine});
  }
}

SetupAnswers SetupDialogue(Console& console) {
  ClearScreen(console);
  WriteLine(console, {kSetupBanner});
  WriteLine(console, {});
  SetupAnswers answers;
  answers.raDirectory = AskRaDirectory(console);
  const Question& last = kQuestions[std::size(kQuestions) - 1];
  for (const Question& question : kQuestions) {
    answers.settings.*question.field = AskChoice(console, question.choice);
    // The last screen stays: the file work reports below the day's answer.
    if (&question != &last) ClearScreen(console);
  }
  return answers;
}

}  // namespace hg::setup
