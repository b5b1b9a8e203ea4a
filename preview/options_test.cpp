/*
 * Feeds argument lists to ParseOptions and checks the options from sound ones and the exact error
 * text from faulty ones, then checks the closing line and the width of the help. The choice to
 * accept /? is passed in as a flag, so both settings are tested on any system; only the closing
 * help line depends on where the tests run.
 */
#include "preview/options.h"

#include <gtest/gtest.h>

#include "common/platform.h"

namespace hg::preview {
namespace {

TEST(ParseOptions, TakesValuesAttachedOrAsTheNextArgumentAndUniqueAbbreviations) {
  struct Case {
    std::vector<std::string> arguments;
    PreviewOptions options;
  };
  // Two letters are enough for --di and --da, one for --l, --c and --v; --hour needs --ho, because
  // --h also begins --help.
  const Case cases[] = {
      {{}, {}},
      {{"--dir", "/bbs/ra"}, {.directory = "/bbs/ra"}},
      {{"--dir=C:\\RA"}, {.directory = "C:\\RA"}},
      {{"--dir", "--hour"}, {.directory = "--hour"}},  // a value may look like an option
      {{"--dir=a=b"}, {.directory = "a=b"}},
      {{"--month=12", "--day", "31", "--hour", "0"}, {.month = 12, .day = 31, .hour = 0}},
      {{"--hour", "07"}, {.hour = 7}},
      {{"--hour", "7", "--hour=23"}, {.hour = 23}},  // the last one counts
      {{"--version", "--help"}, {.help = true, .version = true}},
      {{"--lev"}, {.levels = true}},
      {{"--l", "--c"}, {.levels = true, .csv = true}},
      {{"--levels", "--csv", "--mo", "2", "--da=29"},
       {.levels = true, .csv = true, .month = 2, .day = 29}},
      {{"--ho", "21"}, {.hour = 21}},
      {{"--hou=5", "--di", "x"}, {.directory = "x", .hour = 5}},
      {{"--he"}, {.help = true}},
      {{"-h"}, {.help = true}},
      {{"--v"}, {.version = true}},
      {{"--day", "3", "--"}, {.day = 3}},  // "--" ends the options
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments, false);
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.arguments);
    // Fields a case does not name keep their defaults, so an option set by mistake fails the
    // comparison too.
    EXPECT_EQ(parsed.options, c.options) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ParseOptions, RefusesWhatIsUnknownAmbiguousOrCannotGoTogether) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // A lone -- has no fault, unlike -- followed by an argument. The name is cut at the equals sign
  // before the lookup, so --d=3 is quoted as --d, while faults in a value give the full name: --ho
  // x is reported under --hour.
  const Case cases[] = {
      {{"--h"}, "option '--h' is ambiguous; possibilities: '--hour' '--help'"},
      {{"--d=3"}, "option '--d' is ambiguous; possibilities: '--dir' '--day'"},
      {{"--levelsx"}, "unknown option '--levelsx'"},
      {{"--"}, ""},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"-"}, "unexpected argument '-'"},
      {{"-hx"}, "unknown option '-hx'"},
      {{"-l"}, "unknown option '-l'"},
      {{"/?"}, "unexpected argument '/?'"},  // help only on Windows
      {{"--lev=1"}, "--levels takes no value"},
      {{"--mon"}, "--month needs a value"},
      {{"--ho", "x"}, "--hour: 'x' is not an hour from 0 to 23"},
      {{"--levels", "--hour", "3"}, "--levels and --hour cannot be given together"},
      {{"--hour=3", "--csv"}, "--csv and --hour cannot be given together"},
      {{"--hour", "25", "--frob"}, "--hour: '25' is not an hour from 0 to 23"},  // the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOptions(c.arguments, false).error, c.error)
        << ::testing::PrintToString(c.arguments);
  }
}

TEST(ParseOptions, SlashQuestionMarkAsksForHelpWhereTheSystemUsesIt) {
  const ParsedOptions parsed = ParseOptions({"/?"}, true);
  EXPECT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.help);
  // The end of options outranks the flag: after -- even /? is an operand.
  EXPECT_EQ(ParseOptions({"--", "/?"}, true).error, "unexpected argument '/?'");
}

TEST(HelpLines, EndWithWhereTheManualIs) {
  // Windows has no man: its package puts the manual as text beside the program.
  const bool windows = platform::kDirectorySeparator == '\\';
  EXPECT_EQ(HelpLines().back(),
            windows ? "The manual: hgview.txt beside hgview.exe" : "2 a fault in the command line. See hgview(1).");
}

TEST(HelpLines, FitTheScreen) {
  // At most 79 characters, so that no line reaches the last column of an 80-column screen.
  for (const std::string& line : HelpLines()) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace hg::preview
