#include "common/held_retry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_wait_clock.h"

namespace hg {
namespace {

using std::chrono::milliseconds;
using testing::FakeWaitClock;

constexpr uint32_t kFileNotFound = 2;

TEST(HeldRetryTest, OnlyTheRefusalsOfAHoldAreHeld) {
  struct Case {
    HeldOperation operation;
    uint32_t code;
    uint32_t deleteOpenCode;  // what the open of the target for deletion meets, if it is made
    bool held;
  };
  const Case cases[] = {
      {HeldOperation::kOpen, kWindowsSharingViolation, 0, true},
      {HeldOperation::kOpen, kWindowsAccessDenied, kWindowsSharingViolation, false},
      {HeldOperation::kOpen, kWindowsLockViolation, 0, false},
      {HeldOperation::kOpen, kFileNotFound, 0, false},
      {HeldOperation::kRemove, kWindowsSharingViolation, 0, true},
      {HeldOperation::kRemove, kWindowsAccessDenied, kWindowsSharingViolation, false},
      {HeldOperation::kRename, kWindowsSharingViolation, 0, true},
      // Open elsewhere without delete sharing: the rename says access denied.
      {HeldOperation::kRename, kWindowsAccessDenied, kWindowsSharingViolation, true},
      // A read-only target, a directory, a file the user may not touch.
      {HeldOperation::kRename, kWindowsAccessDenied, kWindowsAccessDenied, false},
      {HeldOperation::kRename, kWindowsAccessDenied, 0, false},
      {HeldOperation::kRename, kWindowsLockViolation, 0, false},
      {HeldOperation::kTransfer, kWindowsLockViolation, 0, true},
      {HeldOperation::kTransfer, kWindowsSharingViolation, 0, false},
      {HeldOperation::kTransfer, kWindowsAccessDenied, 0, false},
  };
  for (const Case& c : cases) {
    int asked = 0;
    const bool held = IsHeld(c.operation, c.code, [&] {
      ++asked;
      return c.deleteOpenCode;
    });
    const std::string name = std::to_string(static_cast<int>(c.operation)) + " " + std::to_string(c.code);
    EXPECT_EQ(held, c.held) << name;
    // The target is opened only to tell a held rename from a refused one.
    EXPECT_EQ(asked, c.operation == HeldOperation::kRename && c.code == kWindowsAccessDenied ? 1 : 0) << name;
  }
}

// An operation refused with a sharing violation while its file is held, then done; each
// attempt takes `attempt_time` on the clock.
struct HeldFile {
  FakeWaitClock& clock;
  bool held = true;
  int attempts = 0;
  milliseconds attemptTime{0};

  IoStatus Attempt() {
    ++attempts;
    clock.Pass(attemptTime);
    if (held) return {"Sharing violation", kWindowsSharingViolation};
    return {};
  }
};

bool Sharing(const IoStatus& status) { return status.code == kWindowsSharingViolation; }

IoStatus Retry(HeldFileWaiter& waiter, HeldFile& file) {
  return waiter.Retry([&] { return file.Attempt(); }, Sharing);
}

TEST(HeldRetryTest, WhatIsNotHeldIsNeverWaitedFor) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  int attempts = 0;
  EXPECT_TRUE(waiter.Retry([&] { return ++attempts, IoStatus{}; }, Sharing).ok());
  const IoStatus refused = waiter.Retry([&] { return ++attempts, IoStatus{"Access denied", kWindowsAccessDenied}; },
                                        Sharing);
  EXPECT_EQ(refused.error, "Access denied");
  EXPECT_EQ(refused.code, kWindowsAccessDenied);
  EXPECT_FALSE(refused.held);
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(clock.sleeps().empty());
}

TEST(HeldRetryTest, WaitsDoubleUntilTheFileIsLetGo) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  HeldFile file{clock};
  clock.At(milliseconds(20), [&] { file.held = false; });
  EXPECT_TRUE(Retry(waiter, file).ok());
  EXPECT_EQ(clock.sleeps(), (std::vector<milliseconds>{milliseconds(2), milliseconds(4), milliseconds(8),
                                                       milliseconds(16)}));
  EXPECT_EQ(file.attempts, 5);
}

TEST(HeldRetryTest, AnOperationGivesUpFiveSecondsAfterItsFirstRefusal) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  HeldFile file{clock};
  const IoStatus status = Retry(waiter, file);
  EXPECT_EQ(status.error, "Sharing violation (held by another program)");
  EXPECT_EQ(status.code, kWindowsSharingViolation);
  EXPECT_TRUE(status.held);
  EXPECT_EQ(clock.slept(), milliseconds(5000));
  // 2 ms doubled to 128 ms, then 250 ms each, the last cut to what is left.
  const std::vector<milliseconds>& sleeps = clock.sleeps();
  ASSERT_GE(sleeps.size(), 9u);
  EXPECT_EQ(sleeps[6], milliseconds(128));
  EXPECT_EQ(sleeps[7], milliseconds(250));
  EXPECT_EQ(sleeps[sleeps.size() - 2], milliseconds(250));
  EXPECT_EQ(file.attempts, static_cast<int>(sleeps.size()) + 1) << "one attempt after the last wait";
}

TEST(HeldRetryTest, SlowAttemptsCountAgainstTheOperationsPatience) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  HeldFile file{clock, true, 0, milliseconds(2000)};
  EXPECT_TRUE(Retry(waiter, file).held);
  // Refused first at 2 s; attempts at 4 s, 6 s and 8 s from the start, and at 6 s after the
  // first refusal it gives up.
  EXPECT_EQ(file.attempts, 4);
  EXPECT_EQ(clock.Now(), milliseconds(8000 + 2 + 4 + 8));
}

TEST(HeldRetryTest, HeldThenRefusedFailsAtOnceWithTheRefusal) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  int attempts = 0;
  const IoStatus status = waiter.Retry(
      [&]() -> IoStatus {
        if (++attempts < 3) return {"Sharing violation", kWindowsSharingViolation};
        return {"Access denied", kWindowsAccessDenied};
      },
      Sharing);
  EXPECT_EQ(status.error, "Access denied");
  EXPECT_FALSE(status.held);
  EXPECT_EQ(clock.sleeps().size(), 2u);
}

TEST(HeldRetryTest, ARunWaitsFifteenSecondsInAll) {
  FakeWaitClock clock;
  HeldFileWaiter waiter(clock);
  HeldFile brief{clock};
  clock.At(milliseconds(3000), [&] { brief.held = false; });
  EXPECT_TRUE(Retry(waiter, brief).ok());
  const milliseconds first = clock.Now();
  EXPECT_GE(first, milliseconds(3000));
  for (int operation = 0; operation < 2; ++operation) {
    HeldFile held{clock};
    EXPECT_TRUE(Retry(waiter, held).held);
  }
  // What is left of the run's 15 s goes to the next held operation, then none at all.
  const milliseconds before = clock.Now();
  HeldFile fourth{clock};
  EXPECT_TRUE(Retry(waiter, fourth).held);
  EXPECT_EQ(clock.Now() - before, milliseconds(15000) - first - milliseconds(10000));
  const size_t sleeps = clock.sleeps().size();
  HeldFile fifth{clock};
  const IoStatus status = Retry(waiter, fifth);
  EXPECT_TRUE(status.held);
  EXPECT_EQ(status.error, "Sharing violation (held by another program)");
  EXPECT_EQ(fifth.attempts, 1);
  EXPECT_EQ(clock.sleeps().size(), sleeps);
  // An operation that meets no hold is done as ever.
  HeldFile free{clock, false};
  EXPECT_TRUE(Retry(waiter, free).ok());
}

}  // namespace
}  // namespace hg
