// A clock for tests that reads the times it is given.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace hg::test {

// Gives its readings one after another and then repeats the last.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime reading) : readings_{reading} {}
  explicit FixedClock(std::vector<LocalTime> readings) : readings_(std::move(readings)) {}
  LocalTime Now() override;

 private:
  std::vector<LocalTime> readings_;
  size_t next_ = 0;
};

}  // namespace hg::test
