// The one failure type of both programs. Every failing file, record or line operation,
// every number conversion that does not fit 16 bits and every failing integer division
// throws it at the point of failure; only a program's entry catches it. A failure names the
// file it happened to, as found, when it knows it; the entry names the file of the step in
// force otherwise.
#pragma once

#include <stdexcept>
#include <string>

namespace hg {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason), reason_(reason) {}
  Failure(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

[[noreturn]] inline void Fail(const std::string& reason) { throw Failure(reason); }
[[noreturn]] inline void FailOn(const std::string& path, const std::string& reason) {
  throw Failure(path, reason);
}

}  // namespace hg
