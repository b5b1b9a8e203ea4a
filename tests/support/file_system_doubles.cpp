#include "tests/support/file_system_doubles.h"

namespace hg::test {

std::string RecordingFileSystem::Intercept(const std::string& operation,
                                           const std::string& path) {
  operations_.push_back(operation + " " + path);
  return "";
}

std::string FaultyFileSystem::Intercept(const std::string& operation, const std::string& path) {
  ++count_;
  const bool fail = predicate_ ? predicate_(operation, path) : count_ == fail_at_;
  return fail ? "injected fault" : "";
}

}  // namespace hg::test
