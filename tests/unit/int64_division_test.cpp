// The 32-bit programs' 64-bit division (the helpers the compiler calls for / and %) against the
// host's own division.
#include "platform/win32/int64_division.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Int64Division, UnsignedMatchesTheOperators) {
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const struct { uint64_t dividend, divisor; } cases[] = {
      {0, 1}, {7, 7}, {100, 7}, {0xFFFFFFFFu, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu},
      {uint64_t(1) << 32, 3},                      // dividend past 32 bits, divisor within
      {uint64_t(5000000000), 1048576},             // bytes to megabytes
      {uint64_t(12345678901234), 4096},            // a cluster size
      {0x123456789ABCDEFull, 0x100000000ull},      // divisor just past 32 bits
      {max, 1}, {max, 2}, {max, max}, {max - 1, max}, {3, max},
      {max, (uint64_t(1) << 63) + 1},              // divisor above 2^63
      {(uint64_t(1) << 63) + 5, (uint64_t(1) << 63) + 1},
      {0xFFFFFFFFFFFFull * 255, 0xFFFFFFFFFFFFull},
  };
  for (const auto& c : cases) {
    uint64_t remainder = 0;
    EXPECT_EQ(DivideUnsigned64(c.dividend, c.divisor, &remainder), c.dividend / c.divisor)
        << c.dividend << " / " << c.divisor;
    EXPECT_EQ(remainder, c.dividend % c.divisor) << c.dividend << " % " << c.divisor;
  }
}

TEST(Int64Division, SignedTruncatesTowardsZeroAndTheRemainderFollowsTheDividend) {
  const int64_t min = std::numeric_limits<int64_t>::min(), max = std::numeric_limits<int64_t>::max();
  const struct { int64_t dividend, divisor; } cases[] = {
      {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {0, -5}, {-1, 3},
      {-255 * 1000000000000ll, 999999999999ll},    // a gradient channel step
      {-(int64_t(1) << 40), 3}, {(int64_t(1) << 40) + 1, -(int64_t(1) << 33)},
      {max, 1}, {max, -1}, {min, 1}, {min, 2}, {min, max}, {min + 1, -1}, {max, min}, {-3, min},
  };
  for (const auto& c : cases) {
    int64_t remainder = 0;
    EXPECT_EQ(DivideSigned64(c.dividend, c.divisor, &remainder), c.dividend / c.divisor)
        << c.dividend << " / " << c.divisor;
    EXPECT_EQ(remainder, c.dividend % c.divisor) << c.dividend << " % " << c.divisor;
  }
}

}  // namespace
