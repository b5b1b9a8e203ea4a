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

}  // namespace hg::test
