// Text across the edge of the Windows system: UTF-8 inside, UTF-16 and code pages outside.
#include "common/wide_text_windows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/limits_lines.h"
#include "common/platform.h"
#include "common/shown_text.h"

namespace hg::wide {
namespace {

TEST(WideText, Utf8AndWideRoundTrip) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"C:\\RA", L"C:\\RA"},
      {"C:\\T\xC3\xABst", L"C:\\T\u00EBst"},
      {"R\xC3\xA4 B\xC3\xB8" "ard", L"R\u00E4 B\u00F8" L"ard"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},  // beyond 16 bits: a surrogate pair
      {"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideOf(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8Of(c.wide), c.utf8) << c.utf8;
  }
}

TEST(WideText, ValidUtf8) {
  EXPECT_TRUE(IsUtf8("C:\\T\xC3\xABst"));
  EXPECT_TRUE(IsUtf8("plain"));
  EXPECT_FALSE(IsUtf8("C:\\T\xEBst")) << "the ANSI letter";
  EXPECT_FALSE(IsUtf8("\xC3")) << "a sequence cut short";
  EXPECT_FALSE(IsUtf8("\xC0\xAF")) << "an overlong form";
}

TEST(WideText, CodePages) {
  const struct {
    std::string bytes;
    unsigned page;
    std::string utf8;
  } cases[] = {
      {"\x8E" "ND", 437, "\xC3\x84ND"},  // DOS text: 0x8E is A with diaeresis
      {"\xB0", 437, "\xE2\x96\x91"},     // a shade block of the DOS page
      {"T\xEBst", 1252, "T\xC3\xABst"},
      {"C:\\RA", 437, "C:\\RA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromCodePage(c.bytes, c.page), c.utf8) << c.bytes;
    EXPECT_EQ(CodePageFromUtf8(c.utf8, c.page), c.bytes) << c.utf8;
  }
}

// A letter the page lacks is a question mark, not the look-alike a best fit would give.
TEST(WideText, MissingLetterIsQuestionMark) {
  EXPECT_EQ(CodePageFromUtf8("\xC4\x81" "b\xCE\xA9", 1252), "?b?");
  EXPECT_EQ(CodePageFromUtf8("T\xC3\xABst", 437), "T\x89st");
}

TEST(WideText, ColumnsCountCharacters) {
  EXPECT_EQ(platform::ColumnsOf("C:\\RA"), 5u);
  EXPECT_EQ(platform::ColumnsOf("R\xC3\xA4 B\xC3\xB8" "ard"), 8u);
  EXPECT_EQ(platform::ColumnsOf("\xF0\x9F\x98\x80"), 1u);
}

// Words of LIMITS.OLD are DOS text: a note and a listing show them through the OEM code page,
// so the console shows the letter the sysop typed in a DOS editor.
TEST(WideText, BoardTextThroughTheOemCodePage) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the console's OEM code page is " << GetOEMCP() << ", not 437";
  EXPECT_EQ(LeftLineReason(SplitWords("20 3\x94")), "time \"3\xC3\xB6\" is not a whole number");
  EXPECT_EQ(ShownBoardText("R\x84 B\x9B" "ard"), "R\xC3\xA4 B\xC2\xA2" "ard");
  EXPECT_EQ(ShownBoardText("10\x1B[2J"), "10\\x1B[2J");
}

}  // namespace
}  // namespace hg::wide
