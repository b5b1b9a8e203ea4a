// The setup dialogue: a banner, the RA directory, then six questions, each repeated with its
// error line until the answer lies in the accepted range. The dialogue sees only the console,
// so a setup stopped at any of its screens has touched no file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/control_file.h"

namespace hg::setup {

inline constexpr std::string_view kSetupBanner =
    "HOURGATE CONFIG VER 2   (c) the HOURGATE developers";

// One question: the lines of its screen, its prompt, the accepted values (both ends
// included) and the line shown above the repeated screen after a refused answer.
struct Choice {
  std::span<const std::string_view> screen;
  std::string_view prompt;
  int16_t lowest;
  int16_t highest;
  std::string_view errorLine;
};

struct SetupAnswers {
  std::string raDirectory;  // always ends in a directory separator
  ControlSettings settings;  // the six answers; lastHour and periodIndex 0
};

// Asks until the answer is not empty and ends it with a directory separator. The screen is
// cleared before each ask and after the answer.
std::string AskRaDirectory(Console& console);

// Shows the screen and the prompt until the answer converts to a value in range. An answer
// with no digit in its number, or that does not convert to 16 bits at all, is refused like
// one out of range.
int16_t AskChoice(Console& console, const Choice& choice);

// The banner, the RA directory and the six questions. Throws Failure only when console
// input ends. The last screen is left standing for what follows it.
SetupAnswers SetupDialogue(Console& console);

}  // namespace hg::setup
