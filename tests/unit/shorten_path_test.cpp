#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "wizard/shorten_path.h"

namespace {

std::string Shortened(const std::string& path, size_t maximum) {
  // A buffer exactly as long as the path, so that writing past it shows under the sanitizers.
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back(0);
  ShortenPath(buffer.data(), maximum);
  return buffer.data();
}

TEST(ShortenPath, Cases) {
  struct Case {
    size_t maximum;
    const char* path;
    const char* expected;
  } cases[] = {
      {30, "C:\\Program Files\\Product\\Data\\file.txt", "C:\\Program Files\\...\\file.txt"},
      {30, "C:\\short\\file.txt", "C:\\short\\file.txt"},
      {30, "C:\\Program Files\\Prod\\file.txt", "C:\\Program Files\\Prod\\file.txt"},  // exactly 30
      {31, "C:\\Program Files\\Product\\file.txt", "C:\\Program Files\\...\\file.txt"},
      {10, "averyveryverylongnamewithoutbackslash.txt", "averyveryverylongnamewithoutbackslash.txt"},
      // The first and last backslash too close together to put "..." between them.
      {5, "C:\\ab\\file.txt", "C:\\ab\\file.txt"},
      {5, "C:\\file.txt", "C:\\file.txt"},
      {5, "C:\\abc\\file.txt", "C:\\...\\file.txt"},
      // A folder of three letters just before the file name is still taken in, so the
      // "..." only stands in for it.
      {22, "C:\\Program\\abc\\file.txt", "C:\\Program\\...\\file.txt"},
      // A file name longer than the maximum keeps only the drive in front of it.
      {10, "C:\\dir\\sub\\averyveryverylongname.txt", "C:\\...\\averyveryverylongname.txt"},
      {20, "\\\\server\\share\\folder\\sub\\file.txt", "\\\\server\\...\\file.txt"},
      // Leading folders are kept while they and the file name end before the maximum; the
      // "..." may then take the text up to 3 characters past it.
      {30, "C:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\file.txt", "C:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\...\\file.txt"},
      {0, "C:\\Program Files\\Product\\Data\\file.txt", "C:\\...\\file.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shortened(c.path, c.maximum), c.expected) << c.path << " to " << c.maximum;
  }
}

TEST(ShortenPath, NeverLongerThanTheOriginal) {
  const std::string path = "C:\\one\\two\\three\\four\\five\\six\\seven\\eight\\nine\\file.name";
  for (size_t maximum = 0; maximum <= path.size() + 1; ++maximum) {
    std::string shortened = Shortened(path, maximum);
    EXPECT_LE(shortened.size(), path.size()) << maximum;
    EXPECT_EQ(shortened.compare(0, 3, "C:\\"), 0) << shortened;
    EXPECT_EQ(shortened.substr(shortened.size() - 10), "\\file.name") << shortened;
    if (shortened != path) {
      EXPECT_NE(shortened.find("\\...\\"), std::string::npos) << shortened;
      EXPECT_LE(shortened.size(), std::max<size_t>(maximum + 3, strlen("C:\\...\\file.name"))) << shortened;
    }
  }
}

}  // namespace
