#pragma once
// 64-bit division for the 32-bit programs, which have no instruction for it: a quotient and a
// remainder by shifting and subtracting one bit at a time, with one hardware division when both
// numbers fit in 32 bits. int64_division.cpp gives the compiler's division helpers this body.
// The programs divide 64-bit numbers only off the hot paths (progress, disk space, layout), so
// a small loop serves them better than libgcc's larger routines. Division by zero is the
// caller's to avoid, as for the / operator.
#include <stdint.h>

inline uint64_t DivideUnsigned64(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  if ((dividend >> 32) == 0 && (divisor >> 32) == 0) {
    const uint32_t n = static_cast<uint32_t>(dividend), d = static_cast<uint32_t>(divisor);
    *remainder = n % d;
    return n / d;
  }
  uint64_t quotient = 0, rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    // rest is the remainder of the dividend's bits above this one, below 2^63: the shift keeps
    // every bit.
    rest = (rest << 1) | ((dividend >> bit) & 1);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= uint64_t(1) << bit;
    }
  }
  *remainder = rest;
  return quotient;
}

// Signed division truncates towards zero and the remainder takes the dividend's sign, as the
// / and % operators do.
inline int64_t DivideSigned64(int64_t dividend, int64_t divisor, int64_t* remainder) {
  const uint64_t n = dividend < 0 ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
  const uint64_t d = divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
  uint64_t r;
  uint64_t q = DivideUnsigned64(n, d, &r);
  if ((dividend < 0) != (divisor < 0)) q = 0 - q;
  if (dividend < 0) r = 0 - r;
  *remainder = static_cast<int64_t>(r);
  return static_cast<int64_t>(q);
}
