#include "tests/support/program_run.h"

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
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
    if (setgroups(0, nullptr) != 0 || setgid(*start.user) != 0 || setuid(*start.user) != 0) _exit(127);
  }
  execve(start.program.c_str(), argv, envp);
  _exit(127);
}

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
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
    if (n <= 0) return true;
    output.append(buffer, static_cast<size_t>(n));
  }
}

// Waits for the child to end, killing it at the deadline; false when it had to be killed.
bool Reap(pid_t pid, Clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return true;
    if (waited < 0 && errno != EINTR) return true;
    if (Clock::now() >= deadline) break;
    usleep(1000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

// All that the child wrote to standard error; closes the file.
std::string ReadErrors(int fd) {
  std::string errors;
  char buffer[4096];
  ssize_t n = 0;
  if (lseek(fd, 0, SEEK_SET) == 0) {
    while ((n = read(fd, buffer, sizeof buffer)) > 0) errors.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return errors;
}

}  // namespace

void RunAsOrdinaryUser(ProgramStart& start, const std::string& directory) {
  if (geteuid() != 0) return;
  start.user = kOrdinaryUser;
  const auto give = [](const std::filesystem::path& path) {
    if (lchown(path.c_str(), kOrdinaryUser, kOrdinaryUser) != 0) throw std::runtime_error("cannot chown " + path.string());
  };
  give(directory);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) give(entry.path());
}

StartedProgram StartProgram(const ProgramStart& start) {
  std::unique_ptr<FILE, int (*)(FILE*)> input(nullptr, std::fclose);
  if (start.input) {
    input = InputFile(*start.input);
    if (input == nullptr) return {};
  }
  std::vector<std::string> words = {start.program};
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = start.environment;
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // Standard error goes to an unnamed file, read once the child has ended.
  std::unique_ptr<FILE, int (*)(FILE*)> errors(std::tmpfile(), std::fclose);
  if (errors == nullptr) return {};
  const int errors_fd = dup(fileno(errors.get()));
  int output[2];
  if (errors_fd < 0 || pipe(output) != 0) {
    if (errors_fd >= 0) close(errors_fd);
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) StartChild(start, input ? fileno(input.get()) : -1, output, errors_fd, argv.data(), envp.data());
  close(output[1]);
  if (pid < 0) {
    close(output[0]);
    close(errors_fd);
    return {};
  }
  return {pid, output[0], errors_fd};
}

ProgramRun WaitProgram(StartedProgram& started, std::chrono::milliseconds timeout) {
  ProgramRun run;
  if (started.process < 0) return run;
  const Clock::time_point deadline = Clock::now() + timeout;
  const bool ended = ReadOutput(started.output, deadline, run.output);
  close(started.output);
  int status = 0;
  run.timedOut = !Reap(static_cast<pid_t>(started.process), ended ? deadline : Clock::now(), status);
  run.errors = ReadErrors(started.errors);
  started = {};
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
