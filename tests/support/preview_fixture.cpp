/*
 * Runs the preview in-process with a recording console for the listing, another for the errors, a
 * fixed clock and a recording identity. The board's files and names are captured before the run
 * and compared after it, and then the listing's line widths are checked. These checks are
 * non-fatal, so the caller still gets the status and both transcripts.
 */
#include "tests/support/preview_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "common/console.h"
#include "common/host.h"
#include "preview/run_preview.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"

namespace hg::preview::testing {

using maintenance::testing::Board;

namespace {

// The views point into `text`, whose characters must outlive them. A final line end adds no empty
// line.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a line end, find gives npos and the rest is the line. For "a\nb" the ends are 1 and
    // then 1, and the second min keeps remove_prefix within the one character left.
    const size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Every line but the heading, which names the directory, and the lines of the limits files.
void ExpectLinesFitTheScreen(const std::string& listing) {
  const std::vector<std::string_view> lines = LinesOf(listing);
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with("  LIMITS.")) continue;
    // 79 bytes is the longest line that passes.
    EXPECT_LT(lines[i].size(), 80u) << lines[i];
  }
}

}  // namespace

ViewRun RunView(Board& board, const std::vector<std::string>& arguments, const LocalTime& now) {
  const MapEnvironment environment =
      maintenance::testing::EnvironmentWith("RA", board.dir().path());
  return RunView(board, board.fs(), environment, arguments, now);
}

ViewRun RunView(Board& board, FileSystem& fs, const Environment& environment,
                const std::vector<std::string>& arguments, const LocalTime& now) {
  const maintenance::testing::Snapshot files = board.Files();
  const std::vector<std::string> names = board.dir().Names();
  RecordingConsole console;
  RecordingConsole errors;
  FixedClock clock(now);
  hg::testing::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunPreview(arguments, host, errors);
  EXPECT_EQ(board.Files(), files) << "a file changed";
  EXPECT_EQ(board.dir().Names(), names) << "a file was created or removed";
  ExpectLinesFitTheScreen(console.transcript());
  return ViewRun{status, console.transcript(), errors.transcript()};
}

std::string ShownLimitsCtl(const std::string& listing) {
  constexpr std::string_view kLabel = "  LIMITS.CTL  ";
  std::string file;
  for (const std::string_view line : LinesOf(listing)) {
    if (!line.starts_with(kLabel)) continue;
    // The label is cut off and the line end put back as CR LF: "  LIMITS.CTL  X" becomes "X\r\n".
    // A listing without such lines gives an empty text.
    file += line.substr(kLabel.size());
    file += "\r\n";
  }
  return file;
}

}  // namespace hg::preview::testing
