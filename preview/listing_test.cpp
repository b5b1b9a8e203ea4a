/*
 * Pins by exact strings how two helpers of the listing round and escape.
 */
#include "preview/listing.h"

#include <gtest/gtest.h>

namespace hg::preview {
namespace {

TEST(CallsBar, BusiestHourFillsTheBarAndAnyCallShows) {
  struct Case {
    uint16_t calls, most;
    size_t length;
  };
  // Fractions of a mark round up: 32768 of 65535 calls is just over 22 marks and gives 23.
  const Case cases[] = {
      {100, 100, kBarWidth},     {50, 100, 22},    {1, 100, 1},          {1, 65535, 1},
      {65535, 65535, kBarWidth}, {32768, 65535, 23}, {32767, 32768, kBarWidth},
      {0, 100, 0},               {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallsBar(c.calls, c.most), std::string(c.length, '#')) << c.calls << "/" << c.most;
  }
}

TEST(Visible, ControlCharactersShowAsCaretsAndTheRestAsIs) {
  EXPECT_EQ(Visible("10 60 100"), "10 60 100");
  // The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(Visible(std::string("a\tb\x1b[0m\r\x7f\0z", 11)), "a^Ib^[[0m^M^?^@z");
  EXPECT_EQ(Visible("\x84\xe9"), "\x84\xe9");  // bytes of a code page stay
}

}  // namespace
}  // namespace hg::preview
