#include "preview/listing.h"

#include <gtest/gtest.h>

namespace hg::preview {
namespace {

// The busiest hour fills the bar, and any call shows.
TEST(CallsBar, BusiestHourAndAnyCall) {
  struct Case {
    uint16_t calls, most;
    size_t length;
  };
  const Case cases[] = {
      {100, 100, kBarWidth},     {50, 100, 22},    {1, 100, 1},          {1, 65535, 1},
      {65535, 65535, kBarWidth}, {32768, 65535, 23}, {32767, 32768, kBarWidth},
      {0, 100, 0},               {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallsBar(c.calls, c.most), std::string(c.length, '#')) << c.calls << "/" << c.most;
  }
}

}  // namespace
}  // namespace hg::preview
