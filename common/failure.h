// The one failure type of both programs. Every failing file, record or line operation,
// every number conversion that does not fit 16 bits and every failing integer division
// throws it at the point of failure; only a program's entry catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace hg {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& what) { throw Failure(what); }

}  // namespace hg
