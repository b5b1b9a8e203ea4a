// File systems for tests over the real one: one that lists the calls made and one that fails
// chosen calls.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"

namespace hg::test {

// Lists every counted operation as "<operation> <path>", in order.
class RecordingFileSystem : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  const std::vector<std::string>& operations() const { return operations_; }

 protected:
  std::string Intercept(const std::string& operation, const std::string& path) override;

 private:
  std::vector<std::string> operations_;
};

// Fails the Nth counted operation (1-based), or every operation that a predicate picks.
class FaultyFileSystem : public FileSystemWrapper {
 public:
  using Predicate = std::function<bool(const std::string& operation, const std::string& path)>;
  FaultyFileSystem(FileSystem& target, int fail_at) : FileSystemWrapper(target), fail_at_(fail_at) {}
  FaultyFileSystem(FileSystem& target, Predicate predicate)
      : FileSystemWrapper(target), predicate_(std::move(predicate)) {}

 protected:
  std::string Intercept(const std::string& operation, const std::string& path) override;

 private:
  int fail_at_ = 0;
  Predicate predicate_;
  int count_ = 0;
};

// Notes each operation that makes a change durable (a lock taken, an fsync of a file or a
// directory, a rename, a removal) met while `unflushed` says the console holds output it has not
// passed on: what a run killed in that step would never show.
class DurableStepWatch : public FileSystemWrapper {
 public:
  DurableStepWatch(FileSystem& target, std::function<bool()> unflushed)
      : FileSystemWrapper(target), unflushed_(std::move(unflushed)) {}
  const std::vector<std::string>& metUnflushed() const { return met_; }

 protected:
  std::string Intercept(const std::string& operation, const std::string& path) override;

 private:
  std::function<bool()> unflushed_;
  std::vector<std::string> met_;
};

// Keeps the path of every handle opened through it until the handle is closed: what a step
// leaves open.
class OpenHandles : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override;
  IoStatus OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override;
  IoStatus CreateTemporary(const std::string& target, std::string& temporary, FileHandle& handle) override;
  IoStatus Close(FileHandle handle) override;
  // The paths of the handles still open, in the order they were opened.
  std::vector<std::string> open() const;

 private:
  IoStatus Note(IoStatus status, FileHandle handle, const std::string& path);

  std::vector<std::pair<FileHandle, std::string>> open_;
};

// A directory in which the user may write files but not make or replace them: every
// replacement's temporary is refused, or else every rename over a file, with the system's
// reason for `code` (EACCES, EPERM; any other code stands for another failure).
class DirectoryRefusingNewFiles : public FileSystemWrapper {
 public:
  enum class Refused { kTemporary, kRename };
  DirectoryRefusingNewFiles(FileSystem& target, Refused refused, int code)
      : FileSystemWrapper(target), refused_(refused), code_(code) {}
  IoStatus CreateTemporary(const std::string& target, std::string& temporary, FileHandle& handle) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;

 private:
  IoStatus Refusal() const;

  Refused refused_;
  int code_;
};

}  // namespace hg::test
