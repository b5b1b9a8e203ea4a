// A library for LD_PRELOAD, built only for tests, that makes every fsync of the program it
// is loaded into wait HG_FSYNC_DELAY_MS milliseconds first: a test then has the time to
// signal a run in the middle of its file work, while the programs themselves carry no hook.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  if (const char* delay = std::getenv("HG_FSYNC_DELAY_MS")) {
    const long milliseconds = std::strtol(delay, nullptr, 10);
    const timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    nanosleep(&wait, nullptr);
  }
  return real(fd);
}
