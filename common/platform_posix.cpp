// The POSIX half of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/platform.h"
#include "common/temporary_registry.h"

namespace hg::platform {

const char kDirectorySeparator = '/';
const std::string_view kConsoleLineEnd = "\n";
bool IsDirectorySeparator(char c) { return c == '/'; }

bool IsNativeHelpSwitch(std::string_view) { return false; }

std::optional<std::string> TextManualOf(std::string_view) { return std::nullopt; }

void PrepareStandardStreams() {}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void ClearTerminal() { WriteStandardOutput("\x1b[2J\x1b[H"); }

int ReadStandardInputByte() {
  std::fflush(stdout);
  return std::getchar();
}

LocalTime ReadLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 10000000)};
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

IoStatus ErrorOf(int code) { return {std::strerror(code), static_cast<uint32_t>(code)}; }
IoStatus LastError() { return ErrorOf(errno); }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* DirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

// A terminating signal during the file work removes the unfinished temporaries, then ends
// the program as the signal would have.
void RemoveTemporaries(int signal_number) {
  ForEachTemporary([](const char* path) { unlink(path); });
  raise(signal_number);
}

void CleanUpOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaries;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal ignored by whoever started the program stays ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

// Whatever the superuser creates belongs to the board's owner, as RA's own files do; an
// ordinary user's files stay the user's.
void GiveToDirectoryOwner(int fd, const std::string& path) {
  if (geteuid() != 0) return;
  struct stat directory {};
  if (stat(DirectoryName(DirectoryOf(path)), &directory) != 0) return;
  // A file system that keeps no owners leaves the file as it is; nothing the run needs.
  [[maybe_unused]] const int changed = fchown(fd, directory.st_uid, directory.st_gid);
}

// Opens without blocking on a FIFO, then refuses whatever is not a regular file. The flag
// may stay: reading and writing a regular file never waits on it.
IoStatus OpenRegular(const std::string& path, int flags, int& fd) {
  fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  struct stat info {};
  IoStatus status;
  if (fstat(fd, &info) != 0) {
    status = LastError();
  } else if (S_ISDIR(info.st_mode)) {
    status = ErrorOf(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    status = {"not a regular file"};
  }
  if (!status.ok()) close(fd);
  return status;
}

// The temporary takes what the replaced file had; a user who may not give it the owner or
// group keeps the file as the user's own.
IoStatus TakeOwnerAndMode(int fd, const struct stat& target) {
  if (fchown(fd, target.st_uid, target.st_gid) != 0) {
    if (errno != EPERM) return LastError();
    // Not the owner's: the group alone may still be one of the user's own.
    if (fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0 && errno != EPERM) return LastError();
  }
  if (fchmod(fd, target.st_mode & 07777) != 0) return LastError();
  return {};
}

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() { CleanUpOnSignals(); }

  FileKind Kind(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return FileKind::kMissing;
    if (S_ISREG(info.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(info.st_mode)) return FileKind::kDirectory;
    return FileKind::kOther;
  }

  IoStatus List(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    DIR* listing = opendir(DirectoryName(directory));
    if (listing == nullptr) return LastError();
    errno = 0;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    IoStatus status = errno != 0 ? LastError() : IoStatus{};
    closedir(listing);
    return status;
  }

  // Nothing holds a file against an open here: the mode's waiting does not apply.
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    int flags = O_RDWR;
    if (access == Access::kRead) flags = O_RDONLY;
    if (access == Access::kWrite) flags = O_WRONLY;
    int fd = -1;
    // The file is there, as it nearly always is; else it is made, and a file made here is
    // told apart from one made at the same moment by someone else.
    IoStatus status = OpenRegular(path, flags, fd);
    if (!status.ok() && mode.create) {
      if (OpenRegular(path, flags | O_CREAT | O_EXCL, fd).ok()) {
        GiveToDirectoryOwner(fd, path);
        status = {};
      } else {
        status = OpenRegular(path, flags | O_CREAT, fd);
      }
    }
    if (!status.ok()) return status;
    handle = fd;
    return {};
  }

  IoStatus ReplacementTarget(const std::string& path, std::string& target) override {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = path;
      return {};
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return LastError();
    target = resolved;
    std::free(resolved);
    return {};
  }

  IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                           FileHandle& handle) override {
    struct stat info {};
    const bool target_exists = stat(target.c_str(), &info) == 0;
    // Replacing needs only the directory; the file itself must be writable, as in place.
    if (target_exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return LastError();
    const std::string directory = DirectoryOf(target);
    const std::string candidate = directory + "." + target.substr(directory.size()) + ".hgtmp";
    // Runs of a board take turns under its lock, so a file of this name is a leftover.
    if (unlink(candidate.c_str()) != 0 && errno != ENOENT) return LastError();
    // Remembered before it exists, so that a signal right after its creation removes it.
    RememberTemporary(candidate);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        target_exists ? 0600 : 0666);
    if (fd < 0) {
      const IoStatus status = LastError();
      ForgetTemporary(candidate);
      return status;
    }
    const IoStatus status = target_exists ? TakeOwnerAndMode(fd, info) : IoStatus{};
    if (!target_exists) GiveToDirectoryOwner(fd, candidate);
    if (!status.ok()) {
      close(fd);
      Remove(candidate);
      return status;
    }
    temporary = candidate;
    handle = fd;
    return {};
  }

  IoStatus Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) override {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (flock(handle, LOCK_EX | LOCK_NB) == 0) {
        held = true;
        return {};
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return LastError();
      if (std::chrono::steady_clock::now() >= deadline) {
        held = false;
        return {};
      }
      usleep(10000);
    }
  }

  uint64_t SizeOf(FileHandle handle) override {
    struct stat info {};
    return fstat(handle, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  }

  IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size,
                size_t& got) override {
    got = 0;
    while (got < size) {
      const ssize_t n = pread(handle, buffer + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return {};
  }

  IoStatus Write(FileHandle handle, uint64_t offset, const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(handle, data + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n == 0 ? IoStatus{"nothing written"} : LastError();
      done += static_cast<size_t>(n);
    }
    return {};
  }

  IoStatus Sync(FileHandle handle) override {
    if (fsync(handle) != 0) return LastError();
    return {};
  }

  IoStatus Close(FileHandle handle) override {
    if (close(handle) != 0) return LastError();
    return {};
  }

  IoStatus Rename(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    ForgetTemporary(from);
    return {};
  }

  // Best effort: some file systems cannot force a directory, and the change is made anyway.
  IoStatus SyncDirectory(const std::string& directory) override {
    const int fd = open(DirectoryName(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return {};
  }

  IoStatus Remove(const std::string& path) override {
    if (unlink(path.c_str()) != 0) return LastError();
    ForgetTemporary(path);
    return {};
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeRealFileSystem() { return std::make_unique<PosixFileSystem>(); }
std::unique_ptr<FileSystem> MakeRealFileSystem(WaitClock&) { return MakeRealFileSystem(); }

}  // namespace hg::platform
