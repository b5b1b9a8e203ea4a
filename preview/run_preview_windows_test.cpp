// hgview on Windows, where LIMITS.OLD is DOS text: its letters outside ASCII are shown through
// the OEM code page, and the tables count them as one column each.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/preview_fixture.h"

namespace hg::preview {
namespace {

using test::At;
using test::Board;
using test::RunView;
using test::ViewRun;

// `text` with every `from` in it written as `to`.
std::string Replaced(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    result.append(text, start, at - start).append(to);
    start = at + from.size();
  }
  return result.append(text, start, std::string::npos);
}

// The levels table and the listing of an hour over levels named with `words`.
std::string TablesOf(const std::vector<std::string>& words) {
  Board board;
  board.WriteControl({.period = 1, .range = 1, .lastMonth = 5, .lastDay = 14, .lastHour = 13, .periodIndex = 2});
  std::vector<std::string> limits;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& line = limits.emplace_back(words[i]);
    line += ' ';
    line += std::to_string(30 + 15 * i);
  }
  board.WriteLimits(limits);
  const ViewRun levels = RunView(board, {"--levels", "--month", "5", "--day", "14"}, At(12, 23, 17));
  const ViewRun hour = RunView(board, {"--hour", "4", "--month", "5", "--day", "14"}, At(12, 23, 17));
  EXPECT_EQ(levels.status, 0);
  EXPECT_EQ(hour.status, 0);
  // The boards lie in directories of their own; their names are no part of the comparison.
  return Replaced(levels.out + hour.out, board.dir().path(), "<board>");
}

// A level word with an OEM letter (0x84, a with diaeresis in code page 437) takes the columns,
// and is cut where, the same word with a plain letter would.
TEST(OemLetters, TablesCountThemAsOneColumn) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  const std::string shown = TablesOf({"R\x84", "B\x84rbel", "R\x84nnlevel"});
  EXPECT_NE(shown.find("R\xC3\xA4"), std::string::npos) << shown;
  EXPECT_EQ(Replaced(shown, "\xC3\xA4", "a"), TablesOf({"Ra", "Barbel", "Rannlevel"}));
}

}  // namespace
}  // namespace hg::preview
