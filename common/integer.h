// The system's integers are signed 16-bit. Addition, subtraction and multiplication wrap
// modulo 65536; division truncates toward zero and fails on 0 and on -32768 / -1.
#pragma once

#include <cstdint>

namespace hg {

// Keeps the low 16 bits of a wider value, as the system's arithmetic does.
constexpr int16_t Wrap16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

constexpr int16_t Add16(int16_t a, int16_t b) { return Wrap16(int32_t{a} + int32_t{b}); }
constexpr int16_t Sub16(int16_t a, int16_t b) { return Wrap16(int32_t{a} - int32_t{b}); }
constexpr int16_t Mul16(int16_t a, int16_t b) { return Wrap16(int32_t{a} * int32_t{b}); }

// Integer division; throws Failure for a divisor of 0 and for -32768 / -1.
int16_t Div16(int16_t dividend, int16_t divisor);

}  // namespace hg
