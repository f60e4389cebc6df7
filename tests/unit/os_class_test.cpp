/*
 * Checks OsClassOf against a table of flags, platform and version rows, and RotateAddChecksum
 * against a sum worked by hand, a top bit carried round and a fixed full path.
 */
#include <gtest/gtest.h>

#include "common/checksum.h"
#include "system/os_class.h"

namespace {

struct Row {
  bool known;
  uint32_t platform, major, minor;
  uint32_t expected;
};

// Platform 1 moves up a class at 4.1 and 4.90; platform 2 at 5.0, 5.1 and 6.0; platform 0,
// platform 3 or known false gives 0x2000.
const Row kRows[] = {
    {true, 1, 4, 0, 0x2000},    {true, 1, 3, 95, 0x2000},  {true, 1, 4, 1, 0x4000},
    {true, 1, 4, 10, 0x4000},   {true, 1, 4, 89, 0x4000},  {true, 1, 4, 90, 0x8000},
    {true, 1, 4, 200, 0x8000},  {true, 1, 5, 0, 0x8000},   {true, 2, 3, 51, 0x10000},
    {true, 2, 4, 0, 0x10000},   {true, 2, 5, 0, 0x20000},  {true, 2, 5, 1, 0x40000},
    {true, 2, 5, 2, 0x40000},   {true, 2, 6, 0, 0x80000},  {true, 2, 10, 0, 0x80000},
    {true, 0, 3, 10, 0x2000},   {true, 3, 10, 0, 0x2000},  {false, 2, 10, 0, 0x2000},
};

TEST(OsClass, EveryRowOfTheTable) {
  for (const Row& r : kRows) {
    EXPECT_EQ(OsClassOf(r.known, r.platform, r.major, r.minor), r.expected)
        << "known " << r.known << " platform " << r.platform << " version " << r.major << "." << r.minor;
  }
}

TEST(PathHash, RotatesLeftAndAdds) {
  // By hand: 0 -> 'A' = 65; rotate(65) = 130, + 'B' = 196.
  EXPECT_EQ(RotateAddChecksum(0, "AB", 2), 196u);
  // The top bit comes round to bit 0.
  EXPECT_EQ(RotateAddChecksum(0x80000000u, "\x01", 1), 2u);
  const char path[] = "C:\\Users\\User\\Downloads\\setup.exe";
  // The size less one leaves the terminating NUL out of the sum.
  EXPECT_EQ(RotateAddChecksum(0, path, sizeof path - 1), 0x62b17108u);
}

}  // namespace
