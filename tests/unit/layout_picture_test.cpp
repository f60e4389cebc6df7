/*
 * Tests the reader for packed Windows bitmaps (an info header, then optional masks or colour
 * table, then pixel rows), the background and table lookups built on it, and the palette made from
 * an eight-bit picture. Bitmap builds a record in a byte vector; ReadPackedBitmap must either fill
 * a PackedBitmap with pointers into that same buffer and the picture's sizes, or refuse. Every
 * part is checked against the record's length, so a record one byte short is refused.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "common/bytes.h"
#include "wizard/packed_bitmap.h"

namespace {

// Fields in record order; the defaults describe a 40-byte header for a 3 × 2 picture of 24 bits a
// pixel, uncompressed.
struct Header {
  uint32_t size = 40;
  int32_t width = 3;
  int32_t height = 2;
  uint16_t bit_count = 24;
  uint32_t compression = 0;
  uint32_t image_size = 0;
  uint32_t colours_used = 0;
};

// A packed bitmap with the given header, then `extra` bytes after the header (colour table
// and pixels), each byte its own index so that positions can be told apart.
std::vector<uint8_t> Bitmap(const Header& h, size_t extra) {
  // Header plus extra bytes; the fields this builder never writes (offsets 24 to 31) stay zero.
  std::vector<uint8_t> b(h.size + extra);
  WriteU32(&b[0], h.size);
  WriteU32(&b[4], static_cast<uint32_t>(h.width));
  WriteU32(&b[8], static_cast<uint32_t>(h.height));
  // The plane count is always written as 1.
  WriteU16(&b[12], 1);
  WriteU16(&b[14], h.bit_count);
  WriteU32(&b[16], h.compression);
  WriteU32(&b[20], h.image_size);
  WriteU32(&b[32], h.colours_used);
  // Bytes past the header hold the low byte of their own index, so a wrong pointer shows as a
  // wrong value.
  for (size_t i = h.size; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

TEST(LayoutPicture, PackedBitmapLayout) {
  // Worked sizes: with masks, three 4-byte masks put the pixels at 52 and 3 pixels of 2 bytes pad
  // to 8 a row; for 1 bit, 33 pixels take 5 bytes padded to 8, three rows give 24, and two colours
  // put the pixels at 48; for RLE8 the pixel size is the header's image size.
  struct Case {
    const char* what;
    Header header;
    uint32_t colours;    // expected colour table entries
    uint32_t pixels_at;  // expected offset of the pixel rows
    uint32_t pixel_bytes;
  } cases[] = {
      // 3 pixels of 3 bytes padded to 12 bytes a row.
      {"24 bits", {40, 3, 2, 24, 0, 0, 0}, 0, 40, 24},
      {"24 bits, top-down", {40, 3, -2, 24, 0, 0, 0}, 0, 40, 24},
      {"32 bits", {40, 3, 2, 32, 0, 0, 0}, 0, 40, 24},
      {"16 bits with masks", {40, 3, 2, 16, 3, 0, 0}, 0, 52, 16},
      {"8 bits, full table", {40, 5, 2, 8, 0, 0, 0}, 256, 40 + 1024, 16},
      {"8 bits, 16 colours", {40, 5, 2, 8, 0, 0, 16}, 16, 40 + 64, 16},
      {"4 bits", {40, 9, 1, 4, 0, 0, 0}, 16, 40 + 64, 8},
      {"1 bit", {40, 33, 3, 1, 0, 0, 0}, 2, 48, 24},
      {"24 bits with a colour table", {40, 3, 2, 24, 0, 0, 2}, 2, 48, 24},
      {"RLE8", {40, 100, 100, 8, 1, 10, 0}, 256, 40 + 1024, 10},
      {"a larger header", {124, 3, 2, 24, 0, 0, 0}, 0, 124, 24},
      {"a larger header with masks inside", {124, 3, 2, 32, 3, 0, 0}, 0, 124, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra bytes are the table or masks plus the pixels, so the buffer is exactly as long as
    // the picture needs.
    std::vector<uint8_t> b = Bitmap(c.header, c.pixels_at - c.header.size + c.pixel_bytes);
    PackedBitmap bitmap;
    ASSERT_TRUE(ReadPackedBitmap(b.data(), static_cast<uint32_t>(b.size()), &bitmap));
    // info points at the start of the caller's buffer rather than at a separate copy.
    EXPECT_EQ(bitmap.info, b.data());
    EXPECT_EQ(bitmap.colour_count, c.colours);
    EXPECT_EQ(bitmap.pixels - b.data(), c.pixels_at);
    EXPECT_EQ(bitmap.width, c.header.width);
    EXPECT_EQ(bitmap.height, c.header.height);
    // rows is the height without its sign, so a top-down picture with negative height has the same
    // row count.
    EXPECT_EQ(bitmap.rows, c.header.height < 0 ? -c.header.height : c.header.height);
    EXPECT_EQ(bitmap.bit_count, c.header.bit_count);
    // One byte fewer and the pixel rows no longer fit.
    EXPECT_FALSE(ReadPackedBitmap(b.data(), static_cast<uint32_t>(b.size() - 1), &bitmap));
  }
}

// Each header is sound except for one field and 4096 spare bytes follow it, so only that field can
// cause the refusal.
TEST(LayoutPicture, PicturesThatCannotBeDrawnAreRefused) {
  struct Case {
    const char* what;
    Header header;
  } cases[] = {
      {"header size below 40", {12, 3, 2, 24, 0, 0, 0}},
      {"header size beyond the record", {0x10000000, 3, 2, 24, 0, 0, 0}},
      {"no width", {40, 0, 2, 24, 0, 0, 0}},
      {"negative width", {40, -3, 2, 24, 0, 0, 0}},
      {"no height", {40, 3, 0, 24, 0, 0, 0}},
      {"the most negative height", {40, 3, INT32_MIN, 24, 0, 0, 0}},
      {"too wide", {40, kMaxPictureSide + 1, 1, 1, 0, 0, 0}},
      {"bit count 7", {40, 3, 2, 7, 0, 0, 0}},
      {"bit count 0", {40, 3, 2, 0, 0, 0, 0}},
      {"masks with 24 bits", {40, 3, 2, 24, 3, 0, 0}},
      {"RLE8 with 4 bits", {40, 3, 2, 4, 1, 4, 0}},
      {"RLE top-down", {40, 3, -2, 8, 1, 4, 0}},
      {"RLE without a length", {40, 3, 2, 8, 1, 0, 0}},
      {"JPEG", {40, 3, 2, 24, 4, 4, 0}},
      // The colour count times 4 wraps around in 32 bits to a small number.
      {"a colour count that wraps", {40, 1, 1, 24, 0, 0, 0x40000001}},
      {"a huge image size", {40, 3, 2, 8, 1, 0xFFFFFFF0u, 0}},
  };
  for (const Case& c : cases) {
    // A header size past 1000 cannot be backed by a buffer that large, so the default header is
    // built and only its size field is overwritten.
    std::vector<uint8_t> b = Bitmap(c.header.size > 1000 ? Header{} : c.header, 4096);
    if (c.header.size > 1000) WriteU32(&b[0], c.header.size);
    PackedBitmap bitmap;
    EXPECT_FALSE(ReadPackedBitmap(b.data(), static_cast<uint32_t>(b.size()), &bitmap)) << c.what;
  }
  PackedBitmap bitmap;
  std::vector<uint8_t> b = Bitmap(Header{}, 24);
  // 39 bytes cannot hold the 40-byte header.
  EXPECT_FALSE(ReadPackedBitmap(b.data(), 39, &bitmap));
  // Null data of zero length must be refused.
  EXPECT_FALSE(ReadPackedBitmap(nullptr, 0, &bitmap));
}

// A background record starts with a 14-byte file header marked "BM", and the picture is read from
// just after it.
TEST(LayoutPicture, BackgroundPictureSkipsTheFileHeader) {
  std::vector<uint8_t> picture = Bitmap(Header{}, 24);
  // Apart from "BM" the file header stays zero, so the pixel position comes from the info header:
  // 14 + 40 = 54.
  std::vector<uint8_t> record(14, 0);
  record[0] = 'B';
  record[1] = 'M';
  record.insert(record.end(), picture.begin(), picture.end());
  PackedBitmap bitmap;
  ASSERT_TRUE(ReadBackgroundPicture(record.data(), static_cast<uint32_t>(record.size()), &bitmap));
  EXPECT_EQ(bitmap.info, record.data() + 14);
  EXPECT_EQ(bitmap.pixels, record.data() + 54);
  // One byte short of the pixel rows is refused, and 13 bytes cannot hold the file header.
  EXPECT_FALSE(ReadBackgroundPicture(record.data(), static_cast<uint32_t>(record.size() - 1), &bitmap));
  EXPECT_FALSE(ReadBackgroundPicture(record.data(), 13, &bitmap));
}

// A picture table is a count followed by one 4-byte offset per slot, measured from the table's
// start; slots are numbered from 1 and an offset of 0 marks an empty slot.
TEST(LayoutPicture, PictureTable) {
  // Three slots: picture 1 at offset 16, slot 2 empty, picture 3 at offset 16 + 64.
  std::vector<uint8_t> first = Bitmap(Header{}, 24);
  // 5 pixels of 3 bytes pad to 16 a row, times 4 rows, give the 64 extra bytes.
  std::vector<uint8_t> third = Bitmap(Header{40, 5, 4, 24, 0, 0, 0}, 64);
  std::vector<uint8_t> table(16, 0);
  WriteU32(&table[0], 3);
  WriteU32(&table[4], 16);
  WriteU32(&table[8], 0);
  // The first picture takes 40 + 24 = 64 bytes from offset 16, so the third starts at 80.
  WriteU32(&table[12], 16 + 64);
  table.insert(table.end(), first.begin(), first.end());
  table.insert(table.end(), third.begin(), third.end());
  const uint32_t size = static_cast<uint32_t>(table.size());

  PackedBitmap bitmap;
  ASSERT_TRUE(FindTablePicture(table.data(), size, 1, &bitmap));
  EXPECT_EQ(bitmap.info, table.data() + 16);
  EXPECT_EQ(bitmap.width, 3);
  ASSERT_TRUE(FindTablePicture(table.data(), size, 3, &bitmap));
  EXPECT_EQ(bitmap.info, table.data() + 80);
  EXPECT_EQ(bitmap.width, 5);
  EXPECT_FALSE(FindTablePicture(table.data(), size, 0, &bitmap));
  EXPECT_FALSE(FindTablePicture(table.data(), size, 2, &bitmap));  // empty slot
  EXPECT_FALSE(FindTablePicture(table.data(), size, 4, &bitmap));  // above the count
  // Dropping the last byte leaves picture 3's pixel rows short.
  EXPECT_FALSE(FindTablePicture(table.data(), size - 1, 3, &bitmap));  // cut short

  // A count larger than the table: slots past its end are not read.
  WriteU32(&table[0], 0xFFFFFFFFu);
  // Slot 1 lies inside the table, so an oversized count does not stop it from being found.
  EXPECT_TRUE(FindTablePicture(table.data(), size, 1, &bitmap));
  // Slot 4's offset would be read at byte 16, past a table cut to 16 bytes.
  EXPECT_FALSE(FindTablePicture(table.data(), 16, 4, &bitmap));
  // 4 × 0x40000001 wraps to a small number in 32 bits, yet the slot must still be refused.
  EXPECT_FALSE(FindTablePicture(table.data(), size, 0x40000001u, &bitmap));
  // An offset beyond the table.
  WriteU32(&table[4], size);
  // An offset equal to the table size leaves no room for a picture.
  EXPECT_FALSE(FindTablePicture(table.data(), size, 1, &bitmap));
}

// BuildPicturePalette turns an eight-bit picture's blue-green-red colour table into a palette
// record: a version of 0x300, a count of 256, then 256 red, green, blue and flag entries.
TEST(LayoutPicture, PaletteOfAnEightBitPicture) {
  // 16 colours: entry i is blue 3i, green 3i + 1, red 3i + 2.
  Header h{40, 4, 1, 8, 0, 0, 16};
  // 64 bytes of colour table and a single row of 4 one-byte pixels.
  std::vector<uint8_t> b = Bitmap(h, 64 + 4);
  for (int i = 0; i < 16; ++i) {
    b[40 + 4 * i] = static_cast<uint8_t>(3 * i);
    b[41 + 4 * i] = static_cast<uint8_t>(3 * i + 1);
    b[42 + 4 * i] = static_cast<uint8_t>(3 * i + 2);
    // The table's fourth byte is 0x77, so copying it would show in the flags.
    b[43 + 4 * i] = 0x77;
  }
  PackedBitmap bitmap;
  ASSERT_TRUE(ReadPackedBitmap(b.data(), static_cast<uint32_t>(b.size()), &bitmap));
  uint8_t palette[kPicturePaletteSize];
  ASSERT_TRUE(BuildPicturePalette(bitmap, palette));
  EXPECT_EQ(kPicturePaletteSize, 4u + 1024u);
  EXPECT_EQ(ReadU16(palette), 0x300);
  EXPECT_EQ(ReadU16(palette + 2), 256);
  const uint8_t(*entries)[4] = reinterpret_cast<const uint8_t(*)[4]>(palette + 4);
  struct Case {
    int index;
    uint8_t red, green, blue, flags;
  } cases[] = {
      {0, 2, 1, 0, kPaletteNoCollapse}, {9, 29, 28, 27, kPaletteNoCollapse}, {10, 32, 31, 30, 0},
      {15, 47, 46, 45, 0},
      // Past the picture's 16 colours: black, not whatever follows the table.
      {16, 0, 0, 0, 0}, {245, 0, 0, 0, 0}, {246, 0, 0, 0, kPaletteNoCollapse}, {255, 0, 0, 0, kPaletteNoCollapse},
  };
  // Entries 0 to 9 and 246 to 255 carry kPaletteNoCollapse and the rest carry 0, and each entry
  // swaps the table's blue-green-red order to red-green-blue.
  for (const Case& c : cases) {
    EXPECT_EQ(entries[c.index][0], c.red) << c.index;
    EXPECT_EQ(entries[c.index][1], c.green) << c.index;
    EXPECT_EQ(entries[c.index][2], c.blue) << c.index;
    EXPECT_EQ(entries[c.index][3], c.flags) << c.index;
  }

  // A 24-bit picture has no colour table, so no palette is built.
  std::vector<uint8_t> truecolour = Bitmap(Header{}, 24);
  ASSERT_TRUE(ReadPackedBitmap(truecolour.data(), static_cast<uint32_t>(truecolour.size()), &bitmap));
  EXPECT_FALSE(BuildPicturePalette(bitmap, palette));
}

}  // namespace
