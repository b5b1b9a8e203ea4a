/*
 * Runs a program by fork and execve and collects its results under one deadline. StartProgram
 * prepares the input file, the argument arrays, the error file and the output pipe before forking;
 * the child connects them to its standard streams and applies the limits. WaitProgram drains the
 * pipe first, then reaps the child and finally reads the error file, so neither stream can block
 * the child for want of a reader. It also closes the descriptors that StartProgram handed over.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace hg::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Standard input as an unnamed file: the child reads it at its own pace, so a long input
// cannot block the parent while the child's output waits to be read.
std::unique_ptr<FILE, int (*)(FILE*)> InputFile(const std::string& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
  if (file == nullptr) return file;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // The child reads through the descriptor, not this FILE, so the bytes must leave the buffer and
  // the shared offset must return to 0 before the fork.
  if (!written || std::fflush(file.get()) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) file.reset();
  return file;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(const ProgramStart& start, int input, int output_pipe[2], int errors,
                             char* const argv[], char* const envp[]) {
  if (input >= 0) {
    if (dup2(input, STDIN_FILENO) < 0) _exit(127);
  } else {
    close(STDIN_FILENO);
  }
  // The copy that dup2 makes on standard error does not inherit O_CLOEXEC, so it survives the exec
  // although `errors` itself would not.
  if (dup2(output_pipe[1], STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(127);
  close(output_pipe[0]);
  close(output_pipe[1]);
  close(errors);
  if (start.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
    const rlimit limit{static_cast<rlim_t>(*start.fileSizeLimit), static_cast<rlim_t>(*start.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  if (start.user) {
    // The order matters: once setuid has given up the superuser, the process may no longer change
    // its groups.
    if (setgroups(0, nullptr) != 0 || setgid(*start.user) != 0 || setuid(*start.user) != 0) _exit(127);
  }
  execve(start.program.c_str(), argv, envp);
  // Reached only when execve fails. _exit leaves the stdio buffers copied from the parent
  // unflushed; the parent sees an ordinary exit with status 127.
  _exit(127);
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A passed deadline must give 0, because poll takes a negative timeout as waiting forever. Part
  // milliseconds are dropped: 0.9 ms left gives 0.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads the child's output until it ends or the deadline passes; false at the deadline.
bool ReadOutput(int fd, Clock::time_point deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, MillisecondsUntil(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that every writing end is closed, including those inherited by the child's own
    // children.
    if (n <= 0) return true;
    output.append(buffer, static_cast<size_t>(n));
  }
}

// Waits for the child to end, killing it at the deadline; false when it had to be killed.
bool Reap(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    // Asked before the clock is looked at, so a child that has already ended is not reported as
    // killed, even when the deadline has passed.
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return true;
    if (waited < 0 && errno != EINTR) return true;
    if (Clock::now() >= deadline) break;
    usleep(1000);
  }
  kill(pid, SIGKILL);
  // After SIGKILL this wait collects the child, so that no zombie remains.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

// The copies made by ReachableCopy, removed with their directory when the tests end.
class ProgramCopies {
 public:
  ~ProgramCopies() {
    std::error_code ignored;
    // Empty when no copy was ever asked for; the error code keeps the destructor from throwing.
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }

  std::string Of(const std::string& program) {
    namespace fs = std::filesystem;
    const auto made = copies_.find(program);
    if (made != copies_.end()) return made->second;
    if (directory_.empty()) directory_ = MakeDirectory();
    const fs::path copy = directory_ / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copies_.emplace(program, copy.string()).first->second;
  }

 private:
  static std::filesystem::path MakeDirectory() {
    namespace fs = std::filesystem;
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = fs::temp_directory_path() / ("hg-programs-" + std::to_string(seed()));
      // False means that the name is already taken, so another number is tried; other failures
      // throw.
      if (!fs::create_directory(candidate)) continue;
      // Set explicitly because the umask may have narrowed the mode at creation.
      fs::permissions(candidate, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
      return candidate;
    }
    throw std::runtime_error("no directory for the programs' copies");
  }

  std::filesystem::path directory_;
  std::map<std::string, std::string> copies_;
};

}  // namespace

std::string ReachableCopy(const std::string& program) {
  // Made on the first call and destroyed at normal process exit, which removes the copies.
  static ProgramCopies copies;
  return copies.Of(program);
}

void RunAsOrdinaryUser(ProgramStart& start, const std::string& directory) {
  if (geteuid() != 0) return;
  start.user = kOrdinaryUser;
  start.program = ReachableCopy(start.program);
  const auto give = [](const std::filesystem::path& path) {
    // lchown changes a symbolic link itself, so a link leading out of the directory does not give
    // its target away.
    if (lchown(path.c_str(), kOrdinaryUser, kOrdinaryUser) != 0) throw std::runtime_error("cannot chown " + path.string());
  };
  // The iterator below does not yield the directory itself.
  give(directory);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) give(entry.path());
}

StartedProgram StartProgram(const ProgramStart& start) {
  std::unique_ptr<FILE, int (*)(FILE*)> input(nullptr, std::fclose);
  if (start.input) {
    input = InputFile(*start.input);
    if (input == nullptr) return {};
  }
  // execve wants writable char pointers, so the strings are copied here. The copies must not grow
  // once their pointers are taken, and all allocation is done before the fork.
  std::vector<std::string> words = {start.program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = start.environment;
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // O_TMPFILE makes a file without a name, so nothing is left to delete once the last descriptor
  // closes.
  const int errors = open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (errors < 0) return {};
  int output[2];
  if (pipe(output) != 0) {
    close(errors);
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) StartChild(start, input ? fileno(input.get()) : -1, output, errors, argv.data(), envp.data());
  // While the parent held this writing end, reading the output would never reach its end.
  close(output[1]);
  if (pid < 0) {
    close(output[0]);
    close(errors);
    return {};
  }
  return {pid, output[0], errors};
}

ProgramRun WaitProgram(StartedProgram& started, std::chrono::milliseconds timeout) {
  ProgramRun run;
  if (started.process < 0) return run;
  const Clock::time_point deadline = Clock::now() + timeout;
  const bool ended = ReadOutput(started.output, deadline, run.output);
  close(started.output);
  int status = 0;
  // A child that closed its output early keeps the rest of the time to exit. One whose output was
  // still open at the deadline gets a single check and is then killed.
  run.timedOut = !Reap(static_cast<pid_t>(started.process), ended ? deadline : Clock::now(), status);
  char buffer[4096];
  ssize_t n = 0;
  // The child's writes moved the offset it shares with this descriptor, so pread names its own
  // position, starting at 0.
  for (off_t at = 0; (n = pread(started.errors, buffer, sizeof buffer, at)) > 0; at += n) {
    run.errors.append(buffer, static_cast<size_t>(n));
  }
  close(started.errors);
  // Resets the caller's handle, so a second WaitProgram returns at once with a default result.
  started = {};
  // Leaves status at -1 and signal at 0, so the SIGKILL sent here is not taken for the program's
  // own end.
  if (run.timedOut) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

ProgramRun RunProgram(const ProgramStart& start) {
  StartedProgram started = StartProgram(start);
  return WaitProgram(started);
}

}  // namespace hg::testing
