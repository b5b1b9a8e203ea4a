// The umask of the process for one scope, and the permission bits and inode of a file. The
// umask is the whole process's: a test that sets it makes files on one thread only, and gives
// it back at the end of the scope however the scope ends. POSIX only.
#pragma once

#include <sys/stat.h>

#include <string>

namespace hg::test {

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
  ~ScopedUmask() { umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// The permission bits of `path`, setuid, setgid and sticky included; 0 when it cannot be
// looked at.
inline mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The inode of the file `path` names, links followed; 0 when it cannot be looked at. The
// same after a run that wrote the file in place.
inline ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace hg::test
