// The one failure type of the programs. Every failing file, record or line operation,
// every number conversion that does not fit 16 bits and every failing integer division
// throws it at the point of failure. A failure names the file it happened to by its resolved
// name, and carries the message of the step it ends: a file of a step fails under the step's
// messages, and a rule over the values a file gave fails under the message written where
// the rule is applied (DecideUnder).
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hg {

// The message of a step of a program's file work: the one line the sysop sees when the step
// fails.
struct Stage {
  std::string_view message;

  bool operator==(const Stage&) const = default;
};

// A step's message and the file it names: what a failure that a rule decides after the step,
// from what it read, is shown under.
struct StepShown {
  Stage stage;
  std::string path;
};

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason), reason_(reason) {}
  // `code`: the system's own code of a refused operation (errno, GetLastError), 0 when the
  // failure is no refusal of the system's.
  Failure(const std::string& path, const std::string& reason, uint32_t code = 0)
      : Failure(Stage{}, path, reason, code) {}
  // A failure that carries the message of the step it ends.
  Failure(const Stage& stage, const std::string& path, const std::string& reason, uint32_t code = 0)
      : std::runtime_error(path + ": " + reason), stage_(stage), path_(path), reason_(reason), code_(code) {}

  // The message of the step the failure ends; empty when the failure carries none.
  const Stage& stage() const { return stage_; }
  uint32_t code() const { return code_; }

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  Stage stage_;
  std::string path_;
  std::string reason_;
  uint32_t code_ = 0;
};

[[noreturn]] inline void Fail(const std::string& reason) { throw Failure(reason); }
[[noreturn]] inline void FailOn(const std::string& path, const std::string& reason, uint32_t code = 0) {
  throw Failure(path, reason, code);
}
[[noreturn]] inline void FailUnder(const Stage& stage, const std::string& path, const std::string& reason,
                                   uint32_t code = 0) {
  throw Failure(stage, path, reason, code);
}

// Runs `decide`, a rule applied to what a file of a step gave, or a look the step makes: a
// failure it raises without a step's message gets `stage`'s, and names `path` when it names
// no file of its own. Memory run out in it fails the same way.
template <typename Decide>
decltype(auto) DecideUnder(const Stage& stage, const std::string& path, Decide&& decide) {
  try {
    return decide();
  } catch (const Failure& failure) {
    if (!failure.stage().message.empty()) throw;
    FailUnder(stage, failure.path().empty() ? path : failure.path(), failure.reason(), failure.code());
  } catch (const std::bad_alloc&) {
    FailUnder(stage, path, "out of memory");
  }
}

}  // namespace hg
