#include "common/integer.h"

#include <gtest/gtest.h>

#include "common/failure.h"

namespace hg {
namespace {

// Arithmetic wraps modulo 65536.
TEST(IntegerTest, WrappingArithmetic) {
  EXPECT_EQ(Add16(32767, 1), -32768);
  EXPECT_EQ(Sub16(-32768, 1), 32767);
  EXPECT_EQ(Mul16(300, 300), static_cast<int16_t>(90000 - 65536));
  EXPECT_EQ(Mul16(-12, 5), -60);
  EXPECT_EQ(Add16(30, -16), 14);
}

// Division truncates toward zero and fails where it is undefined.
TEST(IntegerTest, Division) {
  EXPECT_EQ(Div16(29, 10), 2);
  EXPECT_EQ(Div16(-7, 2), -3);
  EXPECT_EQ(Div16(7, -2), -3);
  EXPECT_EQ(Div16(-32768, 1), -32768);
  EXPECT_THROW(Div16(5, 0), Failure);
  EXPECT_THROW(Div16(-32768, -1), Failure);
}

}  // namespace
}  // namespace hg
