#include "tests/support/program_run.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace hg::testing {

namespace {

using Clock = std::chrono::steady_clock;

// One word of a command line as the C library of the child splits it again: quoted, with
// the backslashes before a quote, and a quote itself, escaped.
std::string Quoted(const std::string& word) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + '"';
}

std::string CommandLine(const ProgramStart& start) {
  std::string line = Quoted(start.program);
  for (const std::string& argument : start.arguments) line += ' ' + Quoted(argument);
  return line;
}

// Every variable ended by a NUL, and one more NUL at the end.
std::string EnvironmentBlock(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& variable : environment) block += variable + '\0';
  if (environment.empty()) block += '\0';
  return block + '\0';
}

// A file of the system's temporary directory that the child inherits and that goes away
// when the last handle on it closes.
HANDLE InheritedScratchFile() {
  char directory[MAX_PATH + 1] = {};
  char name[MAX_PATH + 1] = {};
  if (GetTempPathA(sizeof directory, directory) == 0 || GetTempFileNameA(directory, "hgr", 0, name) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

HANDLE InputFile(const std::string& bytes) {
  const HANDLE file = InheritedScratchFile();
  if (file == INVALID_HANDLE_VALUE) return file;
  DWORD written = 0;
  if ((!bytes.empty() && !WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) ||
      SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Reads the child's output until it ends or the deadline passes; false at the deadline.
bool ReadOutput(HANDLE pipe, Clock::time_point deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    DWORD ready = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) return true;  // ended
    if (ready == 0) {
      if (Clock::now() >= deadline) return false;
      Sleep(1);
      continue;
    }
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer < ready ? sizeof buffer : ready, &n, nullptr)) return true;
    output.append(buffer, n);
  }
}

// All that the child wrote to standard error; closes the file.
std::string ReadErrors(int fd) {
  std::string errors;
  char buffer[4096];
  int n = 0;
  if (_lseek(fd, 0, SEEK_SET) == 0) {
    while ((n = _read(fd, buffer, sizeof buffer)) > 0) errors.append(buffer, static_cast<size_t>(n));
  }
  _close(fd);
  return errors;
}

}  // namespace

StartedProgram StartProgram(const ProgramStart& start) {
  // Windows has no file size limit of a process and no user ids.
  if (start.fileSizeLimit || start.user) return {};
  HANDLE input = nullptr;  // none: standard input closed
  if (start.input) {
    input = InputFile(*start.input);
    if (input == INVALID_HANDLE_VALUE) return {};
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  const HANDLE errors = InheritedScratchFile();
  const bool piped = CreatePipe(&output_read, &output_write, &inherited, 0) &&
                     SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output_write;
  startup.hStdError = errors;
  std::string command_line = CommandLine(start);
  std::string environment = EnvironmentBlock(start.environment);
  PROCESS_INFORMATION process{};
  const bool started = piped && errors != INVALID_HANDLE_VALUE &&
                       CreateProcessA(start.program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                      environment.data(), nullptr, &startup, &process);
  // The child has its own handles now; the parent keeps only the pipe's reading end.
  if (input != nullptr) CloseHandle(input);
  if (output_write != nullptr) CloseHandle(output_write);
  if (!started) {
    if (output_read != nullptr) CloseHandle(output_read);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    return {};
  }
  CloseHandle(process.hThread);
  // The child started next must not hold this child's file of errors.
  SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0);
  return {reinterpret_cast<intptr_t>(process.hProcess),
          _open_osfhandle(reinterpret_cast<intptr_t>(output_read), _O_RDONLY | _O_BINARY),
          _open_osfhandle(reinterpret_cast<intptr_t>(errors), _O_RDWR | _O_BINARY)};
}

ProgramRun WaitProgram(StartedProgram& started, std::chrono::milliseconds timeout) {
  ProgramRun run;
  if (started.process < 0) return run;
  const auto process = reinterpret_cast<HANDLE>(started.process);
  const Clock::time_point deadline = Clock::now() + timeout;
  const bool ended = ReadOutput(reinterpret_cast<HANDLE>(_get_osfhandle(started.output)), deadline, run.output);
  _close(started.output);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (!ended || WaitForSingleObject(process, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    run.timedOut = true;
  }
  DWORD status = 0;
  if (!run.timedOut && GetExitCodeProcess(process, &status)) run.status = static_cast<int>(status);
  CloseHandle(process);
  run.errors = ReadErrors(started.errors);
  started = {};
  return run;
}

ProgramRun RunProgram(const ProgramStart& start) {
  StartedProgram started = StartProgram(start);
  return WaitProgram(started);
}

}  // namespace hg::testing
