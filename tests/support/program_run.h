// Starts a built program as a child process, as a board's batch file or a sysop's script
// does, and collects what it wrote to standard output and its exit status. The child gets
// only the environment given, standard input from the bytes given or closed, and optionally
// a limit on the size of the files it writes, so that a write beyond it fails as it would
// on a full disk. POSIX only: the binary tests that use it are built only there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hg::testing {

struct ProgramStart {
  std::string program;
  std::vector<std::string> environment;  // "NAME=value" each; nothing else is passed
  std::optional<std::string> input;      // standard input; none: standard input closed
  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: a write reaching past it fails with EFBIG.
  std::optional<uint64_t> fileSizeLimit;
  std::vector<std::string> arguments;  // after the program's name
};

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program could not start or was killed
  std::string output;
};

ProgramRun RunProgram(const ProgramStart& start);

}  // namespace hg::testing
