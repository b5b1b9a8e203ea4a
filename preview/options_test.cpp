#include "preview/options.h"

#include <gtest/gtest.h>

namespace hg::preview {
namespace {

TEST(ParseOptions, TakesValuesAttachedOrAsTheNextArgument) {
  struct Case {
    std::vector<std::string> arguments;
    PreviewOptions options;
  };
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
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.arguments);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options, c.options) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ParseOptions, StopsAtTheFirstFault) {
  const ParsedOptions parsed = ParseOptions({"--hour", "25", "--frob"});
  EXPECT_EQ(parsed.error, "--hour: '25' is not an hour from 0 to 23");
}

TEST(HelpLines, FitTheScreen) {
  for (const std::string& line : HelpLines()) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace hg::preview
