// Times two commands run by turns, each in the RA directory it is given, and prints the
// median wall time, the peak resident memory (the highest of the runs and their median, as
// the pages a start maps vary from run to run) and the ratio of the first to the second.
// Before every run the directory's HOURGATE.CTL is restored from HOURGATE.CTL.bench when
// that file exists, so that every maintenance run acts, and forced to the disk before the
// clock starts, as its writing would otherwise overlap the timed run and slow it by up to a
// few milliseconds, whatever the program. A directory holding answers.bench gives that file
// to the command as its standard input, as a setup's scripted answers.
//
// With --refused, each run of the first command must end with status 1, as a run that
// refuses its input does; the slowest run of each is printed too.
//
// Usage: measure [--refused] <runs> <label> <dir> <command...> -- <label> <dir> <command...>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Subject {
  std::string label;
  std::string directory;
  std::vector<char*> command;
  std::vector<double> milliseconds;
  std::vector<double> peak_kilobytes;
  int status = 0;  // the exit status every run must end with
};

void Restore(const std::string& directory) {
  const std::filesystem::path saved = std::filesystem::path(directory) / "HOURGATE.CTL.bench";
  if (std::filesystem::exists(saved)) {
    const std::filesystem::path control = std::filesystem::path(directory) / "HOURGATE.CTL";
    std::filesystem::copy_file(saved, control, std::filesystem::copy_options::overwrite_existing);
    const int fd = open(control.c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0) std::exit(1);
    close(fd);
  }
}

void RunOnce(Subject& subject) {
  Restore(subject.directory);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("RA", subject.directory.c_str(), 1);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    const std::string answers = subject.directory + "answers.bench";
    if (std::filesystem::exists(answers) && freopen(answers.c_str(), "r", stdin) == nullptr) _exit(126);
    execv(subject.command[0], subject.command.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != subject.status) {
    std::fprintf(stderr, "%s failed (status %d)\n", subject.label.c_str(), status);
    std::exit(1);
  }
  subject.milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  subject.peak_kilobytes.push_back(static_cast<double>(usage.ru_maxrss));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Subject Parse(char** first, char** last) {
  Subject subject{first[0], first[1], {}, {}, {}, 0};
  for (char** arg = first + 2; arg != last; ++arg) subject.command.push_back(*arg);
  subject.command.push_back(nullptr);
  return subject;
}

}  // namespace

int main(int argc, char** argv) {
  const bool refused = argc > 1 && std::string(argv[1]) == "--refused";
  if (refused) {
    --argc;
    ++argv;
  }
  char** end = argv + argc;
  char** separator = std::find(argv + 2, end, std::string("--"));
  if (argc < 2 || separator - argv < 5 || end - separator < 4) {
    std::fprintf(stderr,
                 "usage: measure [--refused] <runs> <label> <dir> <command...> -- <label> <dir> <command...>\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  Subject a = Parse(argv + 2, separator);
  Subject b = Parse(separator + 1, end);
  if (refused) a.status = 1;
  for (int run = 0; run < runs; ++run) {
    RunOnce(a);
    RunOnce(b);
  }
  for (const Subject* subject : {&a, &b}) {
    std::printf("%-28s median %8.3f ms  slowest %8.3f ms  peak %5.0f KiB (median %5.0f)\n",
                subject->label.c_str(), Median(subject->milliseconds),
                *std::max_element(subject->milliseconds.begin(), subject->milliseconds.end()),
                *std::max_element(subject->peak_kilobytes.begin(), subject->peak_kilobytes.end()),
                Median(subject->peak_kilobytes));
  }
  std::printf("%-28s ratio  %8.2f\n", "the first to the second", Median(a.milliseconds) / Median(b.milliseconds));
  return 0;
}
