#include "common/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

namespace hg {
namespace {

constexpr Stage kRead{"ERROR READING LIMITS.OLD"};
constexpr Stage kOther{"ERROR OPENING LIMITS.CTL"};

// A rule applied under a step's message gives it to a failure that has none, names the
// step's file where the failure names none, keeps a message a failure already carries, and
// turns memory run out into a failure of the step.
TEST(DecideUnder, MessageAndFileOfTheFailure) {
  struct Case {
    const char* name;
    std::function<void()> decide;
    Stage stage;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"a failure without a file", [] { Fail("line 4: 40000 is beyond -32768..32767"); }, kRead, "/b/LIMITS.OLD",
       "line 4: 40000 is beyond -32768..32767"},
      {"a failure with its own file", [] { FailOn("/b/limits.old", "holds no levels"); }, kRead, "/b/limits.old",
       "holds no levels"},
      {"a failure with a message of its own", [] { FailUnder(kOther, "/b/LIMITS.CTL", "Is a directory"); }, kOther,
       "/b/LIMITS.CTL", "Is a directory"},
      {"memory run out", [] { throw std::bad_alloc(); }, kRead, "/b/LIMITS.OLD", "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecideUnder(kRead, "/b/LIMITS.OLD", c.decide);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.stage(), c.stage);
      EXPECT_EQ(failure.path(), c.path);
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

TEST(DecideUnder, ValueOfARuleThatHolds) {
  EXPECT_EQ(DecideUnder(kRead, "/b/LIMITS.OLD", [] { return 12; }), 12);
}

}  // namespace
}  // namespace hg
