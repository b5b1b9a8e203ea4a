#include "tests/support/program_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

namespace hg::testing {

namespace {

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
[[noreturn]] void StartChild(const ProgramStart& start, int input, int output_pipe[2], char* const argv[],
                             char* const envp[]) {
  if (input >= 0) {
    if (dup2(input, STDIN_FILENO) < 0) _exit(127);
  } else {
    close(STDIN_FILENO);
  }
  if (dup2(output_pipe[1], STDOUT_FILENO) < 0) _exit(127);
  close(output_pipe[0]);
  close(output_pipe[1]);
  if (start.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
    const rlimit limit{static_cast<rlim_t>(*start.fileSizeLimit), static_cast<rlim_t>(*start.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  execve(start.program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

ProgramRun RunProgram(const ProgramStart& start) {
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

  int output[2];
  if (pipe(output) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) StartChild(start, input ? fileno(input.get()) : -1, output, argv.data(), envp.data());
  close(output[1]);
  ProgramRun run;
  if (pid < 0) {
    close(output[0]);
    return run;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(output[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace hg::testing
