// The one failure type of both programs. Every failing file, record or line operation,
// every number conversion that does not fit 16 bits and every failing integer division
// throws it at the point of failure; only a program's entry catches it. A failure names the
// file it happened to, as found, when it knows it; the entry names the file of the step in
// force otherwise.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace hg {

// A stage of a program's file work: the one line the sysop sees when its operation fails.
struct Stage {
  std::string_view message;

  bool operator==(const Stage&) const = default;
};

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason), reason_(reason) {}
  Failure(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}
  // A failure that carries the message of the step it ends.
  Failure(const Stage& stage, const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), stage_(stage), path_(path), reason_(reason) {}

  // The message of the step the failure ends; empty when the failure carries none.
  const Stage& stage() const { return stage_; }

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  Stage stage_;
  std::string path_;
  std::string reason_;
};

[[noreturn]] inline void Fail(const std::string& reason) { throw Failure(reason); }
[[noreturn]] inline void FailOn(const std::string& path, const std::string& reason) {
  throw Failure(path, reason);
}
[[noreturn]] inline void FailUnder(const Stage& stage, const std::string& path, const std::string& reason) {
  throw Failure(stage, path, reason);
}

}  // namespace hg
