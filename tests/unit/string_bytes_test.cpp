// The tools' little-endian fields in std::string buffers: values in byte order, and a field
// that does not lie wholly inside its bytes refused rather than read or written past the end.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "string_bytes.h"

namespace {

TEST(StringBytes, ReadsLittleEndianFieldsAtTheirOffsets) {
  const std::string bytes("\x01\x02\x03\x04\xFF\xFE", 6);
  EXPECT_EQ(ReadU16(bytes, 0), 0x0201u);
  EXPECT_EQ(ReadU16(bytes, 4), 0xFEFFu);
  EXPECT_EQ(ReadU32(bytes, 0), 0x04030201u);
  EXPECT_EQ(ReadU32(bytes, 2), 0xFEFF0403u);
}

TEST(StringBytes, WritesAndAppendsInByteOrder) {
  std::string bytes;
  AppendU16(bytes, 0x1234);
  AppendU32(bytes, 0xA1B2C3D4);
  EXPECT_EQ(bytes, std::string("\x34\x12\xD4\xC3\xB2\xA1", 6));
  WriteU16(bytes, 4, 0xBEEF);
  WriteU32(bytes, 0, 0x01020304);
  EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01\xEF\xBE", 6));
}

TEST(StringBytes, AFieldPastTheEndIsRefused) {
  struct Case {
    size_t size, at, width;
  } cases[] = {
      {0, 0, 2}, {1, 0, 2}, {5, 4, 2}, {6, 3, 4}, {6, 6, 2}, {6, 7, 4}, {6, static_cast<size_t>(-1), 4},
  };
  for (const Case& c : cases) {
    std::string bytes(c.size, '\0');
    if (c.width == 2) {
      EXPECT_THROW(ReadU16(bytes, c.at), std::out_of_range) << c.size << " " << c.at;
      EXPECT_THROW(WriteU16(bytes, c.at, 1), std::out_of_range) << c.size << " " << c.at;
    } else {
      EXPECT_THROW(ReadU32(bytes, c.at), std::out_of_range) << c.size << " " << c.at;
      EXPECT_THROW(WriteU32(bytes, c.at, 1), std::out_of_range) << c.size << " " << c.at;
    }
    EXPECT_EQ(bytes, std::string(c.size, '\0')) << "a refused write changes nothing";
  }
}

}  // namespace
