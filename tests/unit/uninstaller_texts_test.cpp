// The uninstaller program finds its texts (record 4660) in its own file: behind any image,
// only in a record whose payload is exactly sixteen counted strings, never reading past the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/uninstaller_program.h"

namespace {

// Two bytes, low byte first: Le16(4660), that is 0x1234, gives 0x34 then 0x12.
std::string Le16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
// Four bytes as two Le16 halves, low half first, so the whole value is little-endian.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A texts payload: a 16-bit 1, then the count as given (it may differ from texts.size()), then
// each text behind its 16-bit length, with no terminator.
std::string TextsPayload(const std::vector<std::string>& texts, uint32_t count) {
  std::string p = Le16(1) + Le16(count);
  for (const std::string& t : texts) p += Le16(static_cast<uint32_t>(t.size())) + t;
  return p;
}

// An 8-byte header (type, a zero 16-bit field, the payload's 32-bit length) followed by the
// payload.
std::string Record(uint16_t type, const std::string& payload) {
  return Le16(type) + Le16(0) + Le32(static_cast<uint32_t>(payload.size())) + payload;
}

// The title is texts[0] and "text 1" to "text 15" follow, so texts[15] is "text 15".
std::vector<std::string> SixteenTexts(const std::string& title) {
  std::vector<std::string> texts{title};
  for (int i = 1; i < 16; ++i) texts.push_back("text " + std::to_string(i));
  return texts;
}

TEST(UninstallerTexts, FoundOnlyInACompleteTextsRecord) {
  const std::string good = Record(4660, TextsPayload(SixteenTexts("Remove Demo"), 16));
  const std::string terminator = Record(0x7F7F, "");
  // Dropping the last 3 bytes leaves the record's length pointing past the end of the file.
  std::string cutShort = good.substr(0, good.size() - 3);
  std::string fifteen = Record(4660, TextsPayload(std::vector<std::string>(15, "x"), 15));
  std::string lengthTooShort = good;
  // Byte 4 is the low byte of the length field. The payload is 4 + 13 + 9*8 + 6*9 = 143 bytes, so
  // this gives 142 with no borrow.
  lengthTooShort[4] = static_cast<char>(lengthTooShort[4] - 1);  // the last text runs past the record
  struct Case {
    const char* what;
    std::string file;
    bool found;
  } cases[] = {
      {"behind an image", "MZ image bytes" + good + terminator, true},
      {"behind a look-alike header that does not hold together",
       Record(4660, Le16(1) + Le16(16) + Le16(200)) + good + terminator, true},
      {"cut short at the end of the file", "MZ" + cutShort, false},
      {"fifteen texts", "MZ" + fifteen + terminator, false},
      {"a payload shorter than its texts", "MZ" + lengthTooShort + terminator, false},
      {"an empty file", "", false},
      {"a lone header", Le16(4660) + Le16(0) + Le32(0xFFFFFFF0u), false},
  };
  for (const Case& c : cases) {
    // Zeroed, so any entry left unfilled reads as an empty string.
    char texts[16][kUninstallerTextCapacity] = {};
    // An exact-size copy: a read past the end shows under the sanitizers.
    std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
    // The finder gets the exact byte count; the look-alike case needs it to move past a record
    // whose first text claims 200 bytes.
    EXPECT_EQ(FindUninstallerTexts(bytes.data(), static_cast<uint32_t>(bytes.size()), texts), c.found) << c.what;
    if (c.found) {
      EXPECT_STREQ(texts[0], "Remove Demo") << c.what;
      EXPECT_STREQ(texts[15], "text 15") << c.what;
    }
  }
}

TEST(UninstallerTexts, ALongTextIsCutToTheCapacity) {
  // The 2000-byte title is far over the capacity. texts[1] still reads "text 1", so the cut text's
  // remaining bytes are skipped and do not spill into the next entry.
  std::string file = Record(4660, TextsPayload(SixteenTexts(std::string(2000, 'T')), 16));
  std::vector<uint8_t> bytes(file.begin(), file.end());
  char texts[16][kUninstallerTextCapacity] = {};
  ASSERT_TRUE(FindUninstallerTexts(bytes.data(), static_cast<uint32_t>(bytes.size()), texts));
  // The cut keeps capacity - 1 characters, leaving room for the terminator.
  EXPECT_EQ(std::string(texts[0]), std::string(kUninstallerTextCapacity - 1, 'T'));
  EXPECT_STREQ(texts[1], "text 1");
}

}  // namespace
