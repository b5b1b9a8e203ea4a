// hgview run in-process over a board of the maintenance tests, with its
// listing and its error lines kept apart. Every run checks that the board's directory holds
// exactly the files, with exactly the bytes, that it held before.
#pragma once

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/environment.h"
#include "common/file_system.h"
#include "tests/support/board_fixture.h"

namespace hg::test {

struct ViewRun {
  int status = -1;
  std::string out;  // the listing
  std::string err;  // the error lines
};

// hgview with RA naming the board's directory and the clock at `now`.
ViewRun RunView(test::Board& board, const std::vector<std::string>& arguments,
                const LocalTime& now);

// hgview over `fs` with this environment.
ViewRun RunView(test::Board& board, FileSystem& fs, const Environment& environment,
                const std::vector<std::string>& arguments, const LocalTime& now);

// The LIMITS.CTL lines of a listing, as the file would hold them.
std::string ShownLimitsCtl(const std::string& listing);

}  // namespace hg::test
