// Starts a built program as a child process, as a board's batch file or a sysop's script
// does, and collects what it wrote to standard output and standard error and how it ended.
// The child gets only the environment given, standard input from the bytes given or closed,
// and on POSIX optionally a limit on the size of the files it writes, so that a write beyond
// it fails as it would on a full disk, and optionally the identity of an ordinary user; a
// start that asks for those on Windows is refused there.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hg::testing {

// The user that the programs run as when a test stands for an ordinary sysop: nobody.
inline constexpr uint32_t kOrdinaryUser = 65534;

struct ProgramStart {
  std::string program;
  std::vector<std::string> environment;  // "NAME=value" each; nothing else is passed
  std::optional<std::string> input;      // standard input; none: standard input closed
  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored: a write reaching past it fails with EFBIG.
  std::optional<uint64_t> fileSizeLimit;
  // Runs with this user and group id, without supplementary groups; needs the superuser.
  std::optional<uint32_t> user;
  std::vector<std::string> arguments;  // after the program's name
};

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program could not start or was killed
  int signal = 0;   // the signal that ended it, 0 when it exited
  bool timedOut = false;  // killed by WaitProgram for running too long
  std::string output;
  std::string errors;  // what it wrote to standard error
};

// A child started and not yet waited for.
struct StartedProgram {
  intptr_t process = -1;  // its id on POSIX, a handle of it on Windows; -1 when not started
  int output = -1;        // the reading end of its standard output, a C library descriptor
  int errors = -1;        // an unnamed file that holds its standard error
};

// Makes `start` run as kOrdinaryUser, from a copy of the program that user can reach, and
// gives that user `directory` and everything in it; run by an ordinary user, the program
// runs as that user and nothing is changed. POSIX only.
void RunAsOrdinaryUser(ProgramStart& start, const std::string& directory);

// A copy of `program` that every user may run: in a directory of mode 0755 of its own under
// the system's temporary directory, made once per program and removed when the tests end.
// The build tree may lie where only its owner can reach it (a clone in root's home). POSIX
// only.
std::string ReachableCopy(const std::string& program);

StartedProgram StartProgram(const ProgramStart& start);
// Collects the output and the end of a started child; one that runs past `timeout` is
// killed (SIGKILL, TerminateProcess) and reported as timed out.
ProgramRun WaitProgram(StartedProgram& started,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));
ProgramRun RunProgram(const ProgramStart& start);

}  // namespace hg::testing
