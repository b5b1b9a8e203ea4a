// The narrow file-system interface through which every file operation of the programs
// passes: a real implementation per platform, and a wrapper that forwards every call and
// can look at or refuse each one on the way (the tests' recording and fault-injecting file
// systems in tests/support/file_system_doubles.h are built on it). Every call but OpenBoard
// counts as an operation, the queries of what a name is and of a file's size among them.
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace hg {

// Outcome of one call: an empty error means it succeeded.
struct IoStatus {
  std::string error;
  uint32_t code = 0;  // the system's own code of the failure (errno, GetLastError), 0 when none
  bool held = false;  // another program held the file for longer than a run waits
  bool ok() const { return error.empty(); }
};

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

enum class Access { kRead, kWrite, kReadWrite };

// How an open is made. On Windows another program can hold a file open without the sharing
// an operation needs, or lock ranges of it; the real file system there waits a while for such
// a file (common/held_retry.h). Elsewhere nothing is held in that way.
struct OpenMode {
  bool create = false;        // a missing file is made empty
  bool fallBack = false;      // the caller has a lesser access to try next: a held file fails at once
  bool lockedRanges = false;  // others lock ranges of it (RA's logs): a locked range is waited for
};

using FileHandle = int;

// The owner, group and permission bits of the RA directory, from the descriptor the run
// holds for it; all 0 where the system keeps no owners.
struct DirectoryOwner {
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint32_t mode = 0;
};

// A symbolic link met on the way to the RA directory, with the owner and permission bits of
// the directory it lies in.
struct LinkOnPath {
  std::string path;  // as walked
  uint32_t uid = 0;
  uint32_t parentUid = 0;
  uint32_t parentMode = 0;
};

// The RA path walked one component at a time: the directory's path as walked, and every
// link met on the way.
struct WalkedPath {
  std::string directory;
  std::vector<LinkOnPath> links;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the RA directory once, for every later operation on a file in it: on POSIX a
  // descriptor that the directory's path is never looked up again after (so that a path
  // swapped for a link later leads nowhere), from which every file of the board is reached
  // and whose owner is given. Given `walked`, as in a superuser's run, the path is walked one
  // component at a time instead, and the links met on it are given there for the run to
  // judge once the directory's owner is known. A file system that works by paths alone
  // (Windows) has nothing to open: it fails only a directory that is missing or no
  // directory, as its attributes tell. Not counted: it comes before the first operation
  // of a run.
  virtual IoStatus OpenBoard(const std::string& directory, DirectoryOwner& owner, WalkedPath* walked);

  // What `path` names, following links. Only what is not there is missing: no such entry, a
  // directory on its way that is none, a dangling link, or a loop of links (which the link
  // rules refuse at the open). Any other failure of the look is the system's error.
  virtual IoStatus Kind(const std::string& path, FileKind& kind) = 0;
  // Names of the entries of a directory.
  virtual IoStatus List(const std::string& directory, std::vector<std::string>& names) = 0;

  // Opens a regular file, never blocking on a FIFO or device, which it refuses; a file it
  // creates is given the RA directory's group where the user may give it.
  virtual IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) = 0;
  // Open as the lock file is opened: a file that is never written, so that on POSIX it may
  // have more than one name, as no other file of the board may.
  virtual IoStatus OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle);
  // The file that replacing `path` has to replace: `path` itself, or the final target of a
  // symbolic link; a dangling link or a loop fails.
  virtual IoStatus ReplacementTarget(const std::string& path, std::string& target) = 0;
  // Creates `.<name>.hgtmp` beside `target` for writing, removing a leftover of that name
  // first, never through a link; it takes the owner, group and permission bits of `target`
  // when it exists, and is refused when the user could not write `target` itself. Until it
  // is renamed or removed, a terminating signal removes it.
  virtual IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                                   FileHandle& handle) = 0;
  // Takes the exclusive lock of an open file, waiting up to `patience` for another process
  // to release it; `held` tells whether it was had. Closing the handle releases it.
  virtual IoStatus Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) = 0;
  // The size of an open file, or 0 when the system cannot tell: a reader refuses a file
  // over its limit by it at once, and still stops at the limit whatever it said.
  virtual uint64_t SizeOf(FileHandle handle) = 0;
  virtual IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size,
                        size_t& got) = 0;
  virtual IoStatus Write(FileHandle handle, uint64_t offset, const char* data, size_t size) = 0;
  // Cuts an open file, or grows it with zeros, to `size` bytes.
  virtual IoStatus Truncate(FileHandle handle, uint64_t size) = 0;
  // fsync (FlushFileBuffers on Windows).
  virtual IoStatus Sync(FileHandle handle) = 0;
  // Releases the handle even when it reports a failure.
  virtual IoStatus Close(FileHandle handle) = 0;
  // Replaces `to` with `from` in one step.
  virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
  virtual IoStatus Remove(const std::string& path) = 0;
  // fsync of a directory, making its renames and removals durable, where the system can.
  virtual IoStatus SyncDirectory(const std::string& directory) = 0;
};

// Forwards every call to another file system; a derived class hooks Intercept.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  IoStatus OpenBoard(const std::string& directory, DirectoryOwner& owner, WalkedPath* walked) override {
    return target_.OpenBoard(directory, owner, walked);
  }
  IoStatus Kind(const std::string& path, FileKind& kind) override;
  IoStatus List(const std::string& directory, std::vector<std::string>& names) override;
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override;
  IoStatus OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override;
  IoStatus ReplacementTarget(const std::string& path, std::string& target) override;
  IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                           FileHandle& handle) override;
  IoStatus Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) override;
  uint64_t SizeOf(FileHandle handle) override;
  IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size,
                size_t& got) override;
  IoStatus Write(FileHandle handle, uint64_t offset, const char* data, size_t size) override;
  IoStatus Truncate(FileHandle handle, uint64_t size) override;
  IoStatus Sync(FileHandle handle) override;
  IoStatus Close(FileHandle handle) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus SyncDirectory(const std::string& directory) override;

 protected:
  // Called before each counted operation with its kind and path; a non-empty result fails
  // the operation instead of performing it (a failing close still releases the handle, a
  // failing size query gives 0).
  virtual std::string Intercept(const std::string& operation, const std::string& path);

 private:
  std::string PathOf(FileHandle handle) const;
  using OpenCall = IoStatus (FileSystem::*)(const std::string&, Access, OpenMode, FileHandle&);
  IoStatus Opened(OpenCall call, const std::string& path, Access access, OpenMode mode, FileHandle& handle);

  FileSystem& target_;
  std::vector<std::pair<FileHandle, std::string>> paths_;
};

}  // namespace hg
