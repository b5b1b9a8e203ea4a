/*
 * Divides 16-bit integers, refusing bad operands before dividing.
 */
#include "common/integer.h"

#include "common/failure.h"

namespace hg {

int16_t Div16(int16_t dividend, int16_t divisor) {
  if (divisor == 0) Fail("division by zero");
  // The int quotient, 32768, would narrow back to -32768.
  if (dividend == INT16_MIN && divisor == -1) Fail("division overflow");
  return static_cast<int16_t>(dividend / divisor);
}

}  // namespace hg
