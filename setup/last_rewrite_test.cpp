/*
 * Checks the word comparison and the search for rewritten lines with two tables of cases. The
 * second table gives each case its own directory, writes the report and limits.old there as real
 * files, and passes the lines of LIMITS.CTL in memory. Each result is compared whole, and the
 * files opened on the way must be closed again by the time the call returns.
 */
#include "setup/last_rewrite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"

namespace hg::setup {
namespace {

using Lines = std::vector<std::string>;
using test::CrLf;
using From = std::vector<std::optional<size_t>>;

TEST(SameWordsTest, BlanksAndTabsSeparateWords) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"10  78 100 ", "10 78 100", true}, {"10\t78", " 10 78\t", true}, {"", " \t ", true},
      {"10 78", "10 7 8", false},         {"1078", "10 78", false},     {"10 78", "10 78 0", false},
      {"10 78", "", false},               {"; a b", ";  a\tb ", true},
  };
  // Each pair is compared both ways round, so a line that merely begins with the other's words, as
  // "10 78 0" does with "10 78", must differ from either side.
  for (const Case& c : cases) {
    EXPECT_EQ(SameWords(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(SameWords(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

// A report of a run that added 48 minutes.
const std::string kAdded48 = CrLf({"banner", "", "average", "", " 48 Min. added to Limits.ctl Using Range 48 "});

TEST(TakeBackRewrittenLinesTest, LinesOfEitherRewrite) {
  struct Case {
    const char* name;
    std::optional<std::string> report;  // HOURGATE.TXT; none: missing
    Lines limitsOld;
    Lines limitsCtl;
    From from;
  };
  // At +48 the times 30 and 45 become 78 and 93. The second level has a single K-byte word, yet
  // its recomputed form has five, so a rewritten line can hold more words than its source.
  const Lines levels = {"10 30 100 200 400 800 1600", "20 45 200"};
  const Case cases[] = {
      {"as rewritten", kAdded48, levels, {"10  78 100 200 400 800 1600 ", "20  93 200 "}, {0, 1}},
      {"respaced", kAdded48, levels, {"10 78 100 200 400 800 1600", "\t20\t93 200"}, {0, 1}},
      {"K-bytes recomputed", kAdded48, levels, {"10 78 73 292 584 1168 2336", "20 93 88 352 704 1408 2816"}, {0, 1}},
      {"one of each rewrite", kAdded48, levels, {"10 78 100 200 400 800 1600", "20 93 88 352 704 1408 2816"},
       {0, 1}},
      {"reordered", kAdded48, levels, {"20 93 200", "10 78 100 200 400 800 1600"}, {1, 0}},
      {"edited and added", kAdded48, levels, {"10 79 100 200 400 800 1600", "15 40", "20 93 200"},
       {std::nullopt, std::nullopt, 1}},
      {"the pristine times", kAdded48, levels, levels, {std::nullopt, std::nullopt}},
      // Two pristine lines rewritten alike: the line of the same number first, else the first.
      {"same number first", kAdded48, {"10 30", "10 30", "20 90"}, {"10 78", "10 78", "10 78"}, {0, 1, 0}},
      {"an empty line", kAdded48, {"", "10 30"}, {"10 78", "", " "}, {1, 0, 0}},
      {"no report", std::nullopt, levels, {"10 78 100 200 400 800 1600"}, {}},
      {"no change line", CrLf({"a", "b", "c", "d", "e"}), levels, {"10 78 100 200 400 800 1600"}, {}},
      {"limits.old without a level", kAdded48, {"", " "}, {"", ""}, {}},
      {"limits.old of comments alone", kAdded48, {"; a b", "; c"}, {"; a b"}, {}},
      // A line the rewrite leaves as written is taken back as itself.
      {"a comment and an odd time", kAdded48, {"; levels", "10 30", "20 3O"}, {";  levels", "10 78", "20 3O"},
       {0, 1, 2}},
      {"a time beyond 16 bits", kAdded48, {"10 40000"}, {"10 40048"}, {}},
  };
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (const Case& c : cases) {
    test::TempDir dir;
    // Written in upper case but asked for below in lower case, so the lookup has to ignore case.
    if (c.report) dir.Write("HOURGATE.TXT", *c.report);
    dir.Write("limits.old", CrLf(c.limitsOld));
    test::OpenHandles handles(*fs);
    FileWork work(handles);
    const TakenBack taken = TakeBackRewrittenLines(work, dir / "hourgate.txt", dir / "limits.old", c.limitsCtl);
    EXPECT_EQ(taken.from, c.from) << c.name;
    // An empty `from` must come with no lines of limits.old, even where that file was readable.
    EXPECT_EQ(taken.limitsOld, c.from.empty() ? Lines{} : c.limitsOld) << c.name;
    // Checked while `work` still exists, so its destruction cannot hide a file left open.
    EXPECT_EQ(handles.open(), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
}  // namespace hg::setup
