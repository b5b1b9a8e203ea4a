// The POSIX half of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "common/platform.h"

namespace hg::platform {

const char kDirectorySeparator = '/';
const std::string_view kConsoleLineEnd = "\n";

bool IsDirectorySeparator(char c) { return c == '/'; }

bool IsNativeHelpSwitch(std::string_view) { return false; }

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

IoStatus LastError() { return {std::strerror(errno)}; }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

class PosixFileSystem : public FileSystem {
 public:
  FileKind Kind(const std::string& path) override {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return FileKind::kMissing;
    if (S_ISREG(info.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(info.st_mode)) return FileKind::kDirectory;
    return FileKind::kOther;
  }

  std::vector<std::string> List(const std::string& directory) override {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
  }

  IoStatus Open(const std::string& path, Access access, bool create, FileHandle& handle) override {
    int flags = O_CLOEXEC | (create ? O_CREAT : 0);
    if (access == Access::kRead) flags |= O_RDONLY;
    if (access == Access::kWrite) flags |= O_WRONLY;
    if (access == Access::kReadWrite) flags |= O_RDWR;
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return LastError();
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      return {"is a directory"};
    }
    handle = fd;
    return {};
  }

  IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                           FileHandle& handle) override {
    struct stat info {};
    const bool target_exists = stat(target.c_str(), &info) == 0;
    const std::string directory = DirectoryOf(target);
    const std::string name = target.substr(directory.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string candidate = directory + "." + name + "." + RandomSuffix() + ".tmp";
      const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          target_exists ? 0600 : 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return LastError();
      if (target_exists && fchmod(fd, info.st_mode & 07777) != 0) {
        IoStatus status = LastError();
        close(fd);
        unlink(candidate.c_str());
        return status;
      }
      temporary = candidate;
      handle = fd;
      return {};
    }
    return {"no free temporary name"};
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

  IoStatus Flush(FileHandle handle) override {
    if (fsync(handle) != 0) return LastError();
    return {};
  }

  IoStatus Close(FileHandle handle) override {
    if (close(handle) != 0) return LastError();
    return {};
  }

  IoStatus Rename(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    // The rename is done; making the directory entry durable is best effort.
    const std::string directory = DirectoryOf(to);
    const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return {};
  }

  IoStatus Remove(const std::string& path) override {
    if (unlink(path.c_str()) != 0) return LastError();
    return {};
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeRealFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace hg::platform
