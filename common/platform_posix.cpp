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
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "common/file_names.h"
#include "common/ra_path.h"
#include "common/temporary_registry.h"

namespace hg::platform {

const char kDirectorySeparator = '/';
const std::string_view kConsoleLineEnd = "\n";
const bool kConsoleReadsUtf8 = true;
bool IsDirectorySeparator(char c) { return c == '/'; }

bool IsNativeHelpSwitch(std::string_view) { return false; }

std::string NameOnDisk(const std::string& path) { return path; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string DosText(std::string_view bytes) { return std::string(bytes); }

size_t ColumnsOf(std::string_view text) { return text.size(); }

std::optional<std::string> TextManualOf(std::string_view) { return std::nullopt; }

std::string DirectoryOfRaValue(std::string value) { return value; }

void PrepareStandardStreams() {}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void WriteStandardError(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

void ClearTerminal() { WriteStandardOutput("\x1b[2J\x1b[H"); }

int ReadStandardInputByte() {
  std::fflush(stdout);
  return std::getchar();
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

IoStatus ErrorOf(int code) { return {std::strerror(code), static_cast<uint32_t>(code)}; }
IoStatus LastError() { return ErrorOf(errno); }

// A look that failed because nothing is there: no such entry, a directory on its way that
// is none, or a loop of links.
bool NothingThere(uint32_t code) { return code == ENOENT || code == ENOTDIR || code == ELOOP; }

// The links a name may lead through before the run gives up, as the kernel does.
constexpr int kMostLinks = 40;
// Every open of a board file: a link in its place is never followed by the system (the run
// follows it only after looking at it), and a FIFO or device never blocks the open.
constexpr int kEntryFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A file the run makes is never writable by others, whatever the umask takes away besides.
constexpr mode_t kNewFileMode = 0664;
// Anyone who can read the lock file can hold its lock: it is the owner's and the group's
// alone, whatever the umask.
constexpr mode_t kLockMode = 0660;

std::string DirectoryOf(const std::string& path) { return path.substr(0, NameStart(path)); }

// An entry's name for the *at calls: the directory itself when empty.
const char* EntryName(const std::string& name) { return name.empty() ? "." : name.c_str(); }

// A terminating signal during the file work removes the unfinished temporaries, each from
// the directory it was made in, then ends the program as the signal would have.
void RemoveTemporaries(int signal_number) {
  ForEachTemporary([](int directory, const char* name) { unlinkat(directory, name, 0); });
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

// A file as the *at calls reach it: the descriptor of its directory and its name there. A
// directory opened for this one place alone closes with it.
struct Place {
  int directory = -1;
  std::string name;
  Descriptor own;
};

// A link met on the way to a file, by the path it was met at.
struct LinkMet {
  std::string path;
  uid_t owner;
};

// Where a name leads, one component at a time: the directory reached, the final entry's name
// there and whether it exists, and the links on the way.
struct Reached {
  Descriptor directory;
  std::string name;
  std::string path;  // as the links spell it, for the messages and the paths handed out
  bool exists = false;
  std::vector<LinkMet> links;
};

// Follows `name` in `directory` (spelt `shown`, ending in its separator) to its end, opening
// each component with O_PATH|O_NOFOLLOW and reading each link through its own descriptor, so
// that what is looked at is what is followed.
IoStatus FollowLinks(int directory, const std::string& shown, const std::string& name, Reached& reached) {
  Descriptor current(fcntl(directory, F_DUPFD_CLOEXEC, 0));
  if (current.get() < 0) return LastError();
  std::string where = shown;
  std::deque<std::string> parts{name};
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    if (part.empty() || part == ".") {
      if (parts.empty()) break;
      continue;
    }
    Descriptor next(openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      if (errno != ENOENT || !parts.empty()) return LastError();
      reached = {std::move(current), part, where + part, false, std::move(reached.links)};
      return {};
    }
    struct stat info {};
    if (fstat(next.get(), &info) != 0) return LastError();
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMostLinks) return ErrorOf(ELOOP);
      std::string text;
      const IoStatus status = ReadLinkText(next.get(), text);
      if (!status.ok()) return status;
      reached.links.push_back({where + part, info.st_uid});
      if (!text.empty() && text.front() == '/') {
        current = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (current.get() < 0) return LastError();
        where.assign(1, '/');
      }
      SplitInto(parts, text);
      continue;
    }
    if (parts.empty()) {
      reached = {std::move(current), part, where + part, true, std::move(reached.links)};
      return {};
    }
    if (!S_ISDIR(info.st_mode)) return ErrorOf(ENOTDIR);
    current = std::move(next);
    where += part + "/";
  }
  // The name ends in a directory, which is its final entry.
  reached = {std::move(current), ".", where, true, std::move(reached.links)};
  return {};
}

// A link lends no rights that its owner lacks: it is followed when it is the running user's
// or root's, or, in a run that is not root's, when its owner owns the file it leads to (no
// file yet, when one is to be created there).
IoStatus CheckLinks(const Reached& reached, const uid_t* final_owner) {
  const uid_t runner = geteuid();
  for (const LinkMet& link : reached.links) {
    if (link.owner == runner || link.owner == 0) continue;
    if (runner != 0 && final_owner != nullptr && link.owner == *final_owner) continue;
    return {"the link " + link.path + " belongs to uid " + std::to_string(link.owner) +
            ", not to this user or root"};
  }
  return {};
}

// What an open file must be: a regular file and, unless `shared_name`, the board's only name
// for it, so that a hard link to another's file cannot be read or written through the board.
IoStatus CheckOpened(int fd, bool shared_name) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastError();
  if (S_ISDIR(info.st_mode)) return ErrorOf(EISDIR);
  if (!S_ISREG(info.st_mode)) return {"not a regular file"};
  if (!shared_name && info.st_nlink != 1) {
    return {"has " + std::to_string(info.st_nlink) + " hard links; a board file may have only one"};
  }
  return {};
}

// The temporary takes what the replaced file had, setuid and setgid aside (no run makes a
// file that runs with another's rights); a user who may not give it the owner or group keeps
// the file as the user's own.
IoStatus TakeOwnerAndMode(int fd, const struct stat& target) {
  if (fchown(fd, target.st_uid, target.st_gid) != 0) {
    if (errno != EPERM) return LastError();
    // Not the owner's: the group alone may still be one of the user's own.
    if (fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0 && errno != EPERM) return LastError();
  }
  if (fchmod(fd, target.st_mode & 01777) != 0) return LastError();
  return {};
}

// A failed open of an entry that is there. ENXIO comes from a socket, a FIFO opened for
// writing without a reader, or a device without its driver: none is a regular file.
IoStatus OpenFailure() {
  if (errno == ENXIO) return {"not a regular file"};
  return LastError();
}

IoStatus Closed(int fd, const IoStatus& status) {
  if (!status.ok()) close(fd);
  return status;
}

// The RA directory as any open reaches it, following every link on the way.
IoStatus OpenBoardPath(const std::string& directory, Descriptor& board, DirectoryOwner& owner) {
  board = Descriptor(open(EntryName(directory), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (board.get() < 0) return LastError();
  struct stat info {};
  if (fstat(board.get(), &info) != 0) return LastError();
  owner = {info.st_uid, info.st_gid, static_cast<uint32_t>(info.st_mode & 07777)};
  return {};
}

IoStatus WalkToBoard(const std::string& directory, Descriptor& board, DirectoryOwner& owner, WalkedPath& walked) {
  int fd = -1;
  const IoStatus status = WalkRaPath(directory, fd, owner, walked);
  board = Descriptor(fd);
  return status;
}

// A lock file of the running user that others may read loses their bits, so that no one
// outside the board's group can hold its lock; one that cannot be changed (a read-only file
// system) still serves.
void ShutOutOthers(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & S_IRWXO) == 0) return;
  [[maybe_unused]] const int changed = fchmod(fd, info.st_mode & 07770);
}

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() { CleanUpOnSignals(); }
  ~PosixFileSystem() override { Forget(); }

  IoStatus OpenBoard(const std::string& directory, DirectoryOwner& owner, WalkedPath* walked) override {
    Forget();
    Descriptor board;
    const IoStatus status =
        walked != nullptr ? WalkToBoard(directory, board, owner, *walked) : OpenBoardPath(directory, board, owner);
    if (!status.ok()) return status;
    board_path_ = directory;
    board_group_ = owner.gid;
    board_ = std::move(board);
    return {};
  }

  IoStatus Kind(const std::string& path, FileKind& kind) override {
    kind = FileKind::kMissing;
    Place place;
    IoStatus status = PlaceOf(path, place);
    if (!status.ok()) return NothingThere(status.code) ? IoStatus{} : status;
    struct stat info {};
    const int flags = place.name.empty() ? AT_EMPTY_PATH : 0;
    if (fstatat(place.directory, place.name.c_str(), &info, flags) != 0) {
      return NothingThere(static_cast<uint32_t>(errno)) ? IoStatus{} : LastError();
    }
    kind = S_ISREG(info.st_mode) ? FileKind::kRegular : S_ISDIR(info.st_mode) ? FileKind::kDirectory : FileKind::kOther;
    return {};
  }

  IoStatus List(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    Place place;
    IoStatus status = PlaceOf(directory, place);
    if (!status.ok()) return status;
    const int fd = openat(place.directory, EntryName(place.name), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) return Closed(fd, LastError());
    errno = 0;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    status = errno != 0 ? LastError() : IoStatus{};
    closedir(listing);
    return status;
  }

  // Nothing holds a file against an open here: the mode's waiting does not apply.
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    return OpenFile(path, access, mode.create, false, handle);
  }

  IoStatus OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    const IoStatus status = OpenFile(path, access, mode.create, true, handle);
    if (status.ok()) ShutOutOthers(handle);
    return status;
  }

  IoStatus ReplacementTarget(const std::string& path, std::string& target) override {
    Place place;
    IoStatus status = PlaceOf(path, place);
    if (!status.ok()) return status;
    struct stat info {};
    if (fstatat(place.directory, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) {
      target = path;
      return {};
    }
    Reached reached;
    status = FollowLinks(place.directory, DirectoryOf(path), place.name, reached);
    if (!status.ok()) return status;
    if (!reached.exists) return ErrorOf(ENOENT);
    if (fstatat(reached.directory.get(), reached.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
    status = CheckLinks(reached, &info.st_uid);
    if (!status.ok()) return status;
    target = reached.path;
    KeepPlace(target, std::move(reached.directory), reached.name);
    return {};
  }

  IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                           FileHandle& handle) override {
    Place place;
    IoStatus status = PlaceOf(target, place);
    if (!status.ok()) return status;
    struct stat info {};
    const bool target_exists = fstatat(place.directory, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // A link where the target was looked up a moment ago: nothing is replaced through it.
    if (target_exists && S_ISLNK(info.st_mode)) return ErrorOf(ELOOP);
    // Replacing needs only the directory; the file itself must be writable, as in place.
    if (target_exists && faccessat(place.directory, place.name.c_str(), W_OK, AT_EACCESS) != 0) return LastError();
    const std::string name = TemporaryNameOf(place.name);
    // Runs of a board take turns under its lock, so a file of this name is a leftover; what
    // cannot be removed, a directory say, is named in the reason, since the target is sound.
    if (unlinkat(place.directory, name.c_str(), 0) != 0 && errno != ENOENT) {
      const IoStatus failed = LastError();
      return {DirectoryOf(target) + name + ": " + failed.error, failed.code};
    }
    // The temporary is made in the target's directory, whose descriptor lives as long as the
    // file system: the signal handler and the rename reach it there.
    const int directory =
        place.own.get() >= 0 ? Keep(DirectoryOf(target), std::move(place.own)) : place.directory;
    // Remembered before it exists, so that a signal right after its creation removes it.
    RememberTemporary(directory, name);
    const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          target_exists ? 0600 : kNewFileMode);
    if (fd < 0) {
      status = LastError();
      ForgetTemporary(directory, name);
      return status;
    }
    status = target_exists ? TakeOwnerAndMode(fd, info) : IoStatus{};
    if (!target_exists) GiveBoardGroup(fd);
    if (!status.ok()) {
      close(fd);
      unlinkat(directory, name.c_str(), 0);
      ForgetTemporary(directory, name);
      return status;
    }
    temporary = DirectoryOf(target) + name;
    places_[temporary] = {directory, name};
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

  IoStatus Truncate(FileHandle handle, uint64_t size) override {
    while (ftruncate(handle, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return LastError();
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
    Place source;
    Place destination;
    IoStatus status = PlaceOf(from, source);
    if (status.ok()) status = PlaceOf(to, destination);
    if (!status.ok()) return status;
    if (renameat(source.directory, source.name.c_str(), destination.directory, destination.name.c_str()) != 0) {
      return LastError();
    }
    ForgetTemporary(source.directory, source.name);
    return {};
  }

  // Best effort: some file systems cannot fsync a directory, and the change is made anyway.
  // Every directory the run reached by this path is fsynced, through its own descriptor.
  IoStatus SyncDirectory(const std::string& directory) override {
    std::vector<int> reached;
    if (board_.get() >= 0 && directory == board_path_) reached.push_back(board_.get());
    const auto kept = kept_.find(directory);
    if (kept != kept_.end()) reached.push_back(kept->second.get());
    Place place;
    if (reached.empty() && PlaceOf(directory, place).ok() && place.name.empty()) reached.push_back(place.directory);
    for (const int fd : reached) {
      const int opened = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (opened < 0) continue;
      fsync(opened);
      close(opened);
    }
    return {};
  }

  IoStatus Remove(const std::string& path) override {
    Place place;
    IoStatus status = PlaceOf(path, place);
    if (!status.ok()) return status;
    if (unlinkat(place.directory, place.name.c_str(), 0) != 0) return LastError();
    ForgetTemporary(place.directory, place.name);
    return {};
  }

 private:
  // Drops what an earlier board left: the descriptors of its directory and of the
  // directories its links led to, and with them any temporary still remembered there.
  void Forget() {
    for (const auto& [path, place] : places_) ForgetTemporary(place.first, place.second);
    board_ = Descriptor();
    board_path_.clear();
    board_group_.reset();
    places_.clear();
    kept_.clear();
  }

  // One descriptor a directory path: a file system that serves many runs, as a test's or a
  // fuzzer's does, keeps no more descriptors than there are directories.
  int Keep(const std::string& path, Descriptor directory) {
    return kept_.try_emplace(path, std::move(directory)).first->second.get();
  }

  // A replacement's target reached through links: its directory is kept open, and the path
  // handed out for the target leads back to it.
  void KeepPlace(const std::string& path, Descriptor directory, const std::string& name) {
    places_[path] = {Keep(DirectoryOf(path), std::move(directory)), name};
  }

  // The board's own files always through its descriptor; a path handed out for a target or
  // a temporary through the directory it was made in; any other path through the directory
  // kept for it, else opened for this once.
  IoStatus PlaceOf(const std::string& path, Place& place) {
    const std::string directory = DirectoryOf(path);
    place.name = path.substr(directory.size());
    if (board_.get() >= 0 && directory == board_path_) {
      place.directory = board_.get();
      return {};
    }
    const auto kept = places_.find(path);
    if (kept != places_.end()) {
      place.directory = kept->second.first;
      place.name = kept->second.second;
      return {};
    }
    const auto reached = kept_.find(directory);
    if (reached != kept_.end()) {
      place.directory = reached->second.get();
      return {};
    }
    place.own = Descriptor(open(EntryName(directory), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.own.get() < 0) return LastError();
    place.directory = place.own.get();
    return {};
  }

  // A file the run creates is given the board directory's group where the user may set it,
  // so that RA, in that group, reaches it as it reaches the rest of the board.
  void GiveBoardGroup(int fd) {
    if (!board_group_) return;
    // A file system that keeps no owners, or a group the user is not in: the file keeps the
    // user's own group, which is nothing the run needs.
    [[maybe_unused]] const int given = fchown(fd, static_cast<uid_t>(-1), *board_group_);
  }

  // A file just made gets the board's group; the lock file (`lock`) also its mode, which the
  // umask may have cut. A file system that keeps no modes keeps what it has.
  void Made(int fd, bool lock) {
    GiveBoardGroup(fd);
    if (!lock) return;
    [[maybe_unused]] const int given = fchmod(fd, kLockMode);
  }

  // Opens the final entry named by `path`, from its directory, following a link in its place
  // only as CheckLinks allows; a missing file is created when `create`. With `shared_name`
  // the file is the lock file, made with the lock's mode.
  IoStatus OpenFile(const std::string& path, Access access, bool create, bool shared_name, FileHandle& handle) {
    int flags = O_RDWR;
    if (access == Access::kRead) flags = O_RDONLY;
    if (access == Access::kWrite) flags = O_WRONLY;
    Place place;
    IoStatus status = PlaceOf(path, place);
    if (!status.ok()) return status;
    // The file is there, as it nearly always is; else it is made, and a file made here is
    // told apart from one made at the same moment by someone else.
    for (int tries = 0; tries < 2; ++tries) {
      int fd = openat(place.directory, place.name.c_str(), flags | kEntryFlags);
      if (fd < 0 && errno == ELOOP) return OpenThroughLinks(path, place, flags, create, shared_name, handle);
      if (fd < 0 && (errno != ENOENT || !create)) return OpenFailure();
      if (fd < 0) {
        fd = openat(place.directory, place.name.c_str(), flags | O_CREAT | O_EXCL | kEntryFlags,
                    shared_name ? kLockMode : kNewFileMode);
        // Made by another run a moment ago, or a dangling link: looked at again.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return LastError();
        Made(fd, shared_name);
      }
      status = Closed(fd, CheckOpened(fd, shared_name));
      if (status.ok()) handle = fd;
      return status;
    }
    return ErrorOf(EEXIST);
  }

  IoStatus OpenThroughLinks(const std::string& path, const Place& place, int flags, bool create, bool shared_name,
                            FileHandle& handle) {
    Reached reached;
    IoStatus status = FollowLinks(place.directory, DirectoryOf(path), place.name, reached);
    if (!status.ok()) return status;
    const int directory = reached.directory.get();
    const char* name = reached.name.c_str();
    int fd = -1;
    if (reached.exists) {
      // Looked at before it is opened, so that no device is opened through another's link.
      struct stat info {};
      if (fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
      status = CheckLinks(reached, &info.st_uid);
      if (!status.ok()) return status;
      if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return {"not a regular file"};
      fd = openat(directory, name, flags | kEntryFlags);
      if (fd < 0) return OpenFailure();
      // The file opened decides, should the entry have changed since it was looked at.
      if (fstat(fd, &info) != 0) return Closed(fd, LastError());
      status = Closed(fd, CheckLinks(reached, &info.st_uid));
      if (!status.ok()) return status;
    } else {
      if (!create) return ErrorOf(ENOENT);
      status = CheckLinks(reached, nullptr);
      if (!status.ok()) return status;
      fd = openat(directory, name, flags | O_CREAT | O_EXCL | kEntryFlags, shared_name ? kLockMode : kNewFileMode);
      if (fd < 0) return LastError();
      Made(fd, shared_name);
    }
    status = Closed(fd, CheckOpened(fd, shared_name));
    if (status.ok()) handle = fd;
    return status;
  }

  Descriptor board_;
  std::string board_path_;
  std::optional<gid_t> board_group_;
  std::map<std::string, Descriptor> kept_;  // directories that targets and temporaries were reached in
  std::map<std::string, std::pair<int, std::string>> places_;  // path handed out: directory, name
};

}  // namespace

std::unique_ptr<FileSystem> MakeRealFileSystem() { return std::make_unique<PosixFileSystem>(); }

bool RefusesNewFiles(const IoStatus& status) { return status.code == EACCES || status.code == EPERM; }

bool IsPermissionRefusal(uint32_t code) { return code == EACCES || code == EPERM; }

}  // namespace hg::platform
