// A board file held from another process, as another program on a board holds it
// (tests/support/file_holder_windows.cpp): read and write shared, deletion not, so that the
// file can be neither replaced nor deleted until the holder lets go. Windows only.
#pragma once

#include <string>

#include "tests/support/program_run.h"

namespace hg::testing {

// Starts the holder of `file`, which lets go 300 ms after `watched` appears, is written or
// is replaced, and returns once it holds the file (it has printed "held"); not started when
// it could not hold the file. WaitProgram then collects "released".
StartedProgram HoldFile(const std::string& file, const std::string& watched);

}  // namespace hg::testing
