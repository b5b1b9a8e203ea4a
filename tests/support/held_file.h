// A board file held from another process, as another program on a board holds it
// (tests/support/file_holder_windows.cpp): read and write shared, deletion not, so that the
// file can be neither replaced nor deleted until the holder lets go. Windows only.
#pragma once

#include <string>

#include "tests/support/program_run.h"

namespace hg::testing {

enum class LetGo {
  kWhenAppears,  // 300 ms after the watched file exists
  kWhenChanges,  // 300 ms after the watched file's bytes change
};

// Starts the holder of `file` and returns once it holds it (it has printed "held"); not
// started when it could not hold the file. WaitProgram then collects "released".
StartedProgram HoldFile(const std::string& file, LetGo let_go, const std::string& watched);

}  // namespace hg::testing
