// A wait clock for tests whose time moves only when a wait sleeps, or when a test says an
// attempt took time. It lists every sleep, and can let go of a held file at a moment of its
// time, as another program would.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace hg::test {

class FakeWaitClock : public WaitClock {
 public:
  using Milliseconds = std::chrono::milliseconds;

  Milliseconds Now() override { return now_; }
  void Sleep(Milliseconds duration) override {
    sleeps_.push_back(duration);
    Pass(duration);
  }

  // Moves the time on without a sleep: an attempt that took `duration`.
  void Pass(Milliseconds duration) {
    now_ += duration;
    if (release_ && now_ >= release_->first) std::exchange(release_, std::nullopt)->second();
  }
  // Calls `act` once, as soon as the time reaches `moment`.
  void At(Milliseconds moment, std::function<void()> act) { release_.emplace(moment, std::move(act)); }

  const std::vector<Milliseconds>& sleeps() const { return sleeps_; }
  Milliseconds slept() const {
    Milliseconds total{0};
    for (const Milliseconds sleep : sleeps_) total += sleep;
    return total;
  }

 private:
  Milliseconds now_{0};
  std::vector<Milliseconds> sleeps_;
  std::optional<std::pair<Milliseconds, std::function<void()>>> release_;
};

}  // namespace hg::test
