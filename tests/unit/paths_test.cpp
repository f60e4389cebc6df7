/*
 * Checks in-place edits of a path's trailing backslash: AppendBackslash adds one only to non-empty
 * text lacking it, when the buffer has room; StripBackslash removes just one, keeping a backslash
 * that is the third character.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/paths.h"

namespace {

TEST(Paths, AppendBackslash) {
  const char* cases[][2] = {{"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:\\a", "C:\\a\\"}, {"a\\b\\", "a\\b\\"}};
  for (auto& c : cases) {
    char buf[16];
    strcpy(buf, c[0]);
    AppendBackslash(buf, sizeof buf);
    EXPECT_STREQ(buf, c[1]) << c[0];
  }
  char full[4] = "abc";
  AppendBackslash(full, sizeof full);  // no room: unchanged
  EXPECT_STREQ(full, "abc");
}

TEST(Paths, StripBackslash) {
  const char* cases[][2] = {{"C:\\", "C:\\"}, {"C:\\a\\", "C:\\a"}, {"ab\\", "ab\\"}, {"C:\\a", "C:\\a"}, {"C:\\a\\\\", "C:\\a\\"}};
  for (auto& c : cases) {
    char buf[16];
    strcpy(buf, c[0]);
    StripBackslash(buf);
    EXPECT_STREQ(buf, c[1]) << c[0];
  }
}

}  // namespace
