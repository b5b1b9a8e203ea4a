// Board bytes as the console shows them, under each way of reading bytes from 0x80 up.
#include "common/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hg {
namespace {

struct Case {
  std::string text;
  std::string shown;
};

void ExpectShown(const std::vector<Case>& cases, HighBytes high) {
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.text, high), c.shown) << c.text;
}

// What no console reads as a letter, whatever its code page.
const std::vector<Case> kControls = {
    {"10 60 100", "10 60 100"},
    {"a\tb", "a\tb"},  // a tab is blank space
    {"20 4\x1b]2;PWNED\a\x1b[2J", "20 4\\x1B]2;PWNED\\x07\\x1B[2J"},
    {std::string("\r\n\0\x1f ~\x7f", 7), "\\x0D\\x0A\\x00\\x1F ~\\x7F"},
    {"back\\slash", "back\\slash"},
};

TEST(ShownTextTest, ControlBytesEscapedOnEveryConsole) {
  ExpectShown(kControls, HighBytes::kUtf8);
  ExpectShown(kControls, HighBytes::kPass);
}

TEST(ShownTextTest, Utf8ConsoleKeepsLettersEscapesC1AndInvalidBytes) {
  ExpectShown({
                  {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                  // the edges of the valid ranges: U+00A0, U+D7FB, U+10FFFF
                  {"\xC2\xA0\xED\x9F\xBB\xF4\x8F\xBF\xBF", "\xC2\xA0\xED\x9F\xBB\xF4\x8F\xBF\xBF"},
                  {"\xC2\x9B" "2J\xC2\x80\xC2\x9F", "\\xC2\\x9B2J\\xC2\\x80\\xC2\\x9F"},  // C1 controls
                  {"caf\xE9", "caf\\xE9"},                                            // a code page's letter
                  {"\x80\xBF", "\\x80\\xBF"},                                         // continuations alone
                  {"\xE2\x82x\xE2\x82", "\\xE2\\x82x\\xE2\\x82"},                     // cut short
                  {"\xE2\x1b[2J", "\\xE2\\x1B[2J"},                               // cut by a control
                  {"\xC0\xAF\xC1\xBF\xE0\x80\xAF", "\\xC0\\xAF\\xC1\\xBF\\xE0\\x80\\xAF"},  // overlong
                  {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                                // a surrogate
                  {"\xF4\x90\x80\x80\xF5\xFE\xFF", "\\xF4\\x90\\x80\\x80\\xF5\\xFE\\xFF"},  // beyond U+10FFFF
              },
              HighBytes::kUtf8);
}

TEST(ShownTextTest, CodePageConsoleKeepsEveryHighByte) {
  ExpectShown({
                  {"\x84\xE9\x9B\xFF", "\x84\xE9\x9B\xFF"},
                  {"\xC2\x9B" "2J", "\xC2\x9B" "2J"},
                  {"\xE9\x1b[2J", "\xE9\\x1B[2J"},
              },
              HighBytes::kPass);
}

}  // namespace
}  // namespace hg
