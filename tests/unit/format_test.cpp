/*
 * Checks that FormatWithText and FormatWithNumber fill only the first %s or %d, turn %% into %,
 * copy any other placeholder and a trailing % as plain text, and cut the result to the buffer's
 * capacity, always ending it with a terminator.
 */
#include <gtest/gtest.h>

#include "common/format.h"

namespace {

TEST(Format, FillsOnlyTheFirstPlaceholderOfItsKind) {
  struct {
    const char* format;
    const char* expected;
  } texts[] = {
      {"Cannot open the following file:\n%s", "Cannot open the following file:\nC:\\a b.txt"},
      {"%s and %s", "C:\\a b.txt and %s"},
      {"100%% sure: %s", "100% sure: C:\\a b.txt"},
      {"%d %x %n %s", "%d %x %n C:\\a b.txt"},
      {"no placeholder", "no placeholder"},
      {"trailing %", "trailing %"},
  };
  for (const auto& t : texts) {
    char out[128];
    FormatWithText(out, sizeof out, t.format, "C:\\a b.txt");
    EXPECT_STREQ(out, t.expected) << t.format;
  }
  char out[64];
  FormatWithNumber(out, sizeof out, "Please insert disk number %d.", 2);
  EXPECT_STREQ(out, "Please insert disk number 2.");
  // INT32_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int, and it must
  // print in full.
  FormatWithNumber(out, sizeof out, "%s %d%%", -2147483647 - 1);
  EXPECT_STREQ(out, "%s -2147483648%");
}

TEST(Format, CutsToTheCapacity) {
  char out[8];
  // Eight bytes hold seven characters: "ab" and the first five digits, so "cd" never appears.
  FormatWithText(out, sizeof out, "ab%scd", "0123456789");
  EXPECT_STREQ(out, "ab01234");
  char one[1] = {'x'};
  // With a capacity of 1 only the terminator fits.
  FormatWithText(one, 1, "abc", "");
  EXPECT_STREQ(one, "");
}

}  // namespace
