/*
 * Checks packed device-independent bitmaps held in package records and points a PackedBitmap into
 * them without copying. ReadPackedBitmap checks the header fields and works out where the colour
 * table and pixel rows start and how many pixel bytes they need. It refuses anything that reaches
 * past the given size. The two finders locate the bitmap inside a BMP file record or a picture
 * table before calling it, and BuildPicturePalette turns an 8-bit picture's colour table into a
 * logical palette.
 */
#include "wizard/packed_bitmap.h"

#include "common/bytes.h"
#include "package/format.h"

namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;

}  // namespace

bool ReadPackedBitmap(const uint8_t* data, uint32_t size, PackedBitmap* bitmap) {
  if (!data || size < bitmap::kInfoHeaderSize) return false;
  uint32_t header_size = ReadU32(data + bitmap::kInfoSize);
  // The header must be at least an info header and fit in the data; a larger header is accepted
  // and moves the colour table further on.
  if (header_size < bitmap::kInfoHeaderSize || header_size > size) return false;
  int32_t width = static_cast<int32_t>(ReadU32(data + bitmap::kInfoWidth));
  int32_t height = static_cast<int32_t>(ReadU32(data + bitmap::kInfoHeight));
  uint16_t bit_count = ReadU16(data + bitmap::kInfoBitCount);
  uint32_t compression = ReadU32(data + bitmap::kInfoCompression);
  uint32_t image_size = ReadU32(data + bitmap::kInfoImageSize);
  uint32_t colours_used = ReadU32(data + bitmap::kInfoColoursUsed);
  // Width must be positive; height may be negative (top-down) but not zero, and both sides stay
  // within kMaxPictureSide.
  if (width <= 0 || width > kMaxPictureSide || height == 0 || height < -kMaxPictureSide ||
      height > kMaxPictureSide) {
    return false;
  }
  int32_t rows = height < 0 ? -height : height;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32) {
    return false;
  }

  uint64_t masks = 0;
  uint64_t pixel_bytes = 0;
  // Rows are padded to 4-byte multiples: width 10 at 24 bits is 240 bits, and (240 + 31) / 32 * 4
  // gives 32 bytes; 64-bit arithmetic keeps the product from overflowing.
  uint64_t row_bytes = (static_cast<uint64_t>(width) * bit_count + 31) / 32 * 4;
  switch (compression) {
    case kCompressionRgb:
      pixel_bytes = row_bytes * static_cast<uint64_t>(rows);
      break;
    case kCompressionBitfields:
      if (bit_count != 16 && bit_count != 32) return false;
      if (header_size == bitmap::kInfoHeaderSize) masks = 12;  // larger headers hold the masks themselves
      pixel_bytes = row_bytes * static_cast<uint64_t>(rows);
      break;
    case kCompressionRle8:
    case kCompressionRle4:
      // Run-length rows are bottom-up only, and their length is what the header says.
      if (bit_count != (compression == kCompressionRle8 ? 8 : 4) || height < 0 || image_size == 0) return false;
      pixel_bytes = image_size;
      break;
    default:
      return false;
  }

  uint64_t colour_count = colours_used;
  // With biClrUsed 0, an 8-bit picture gets 256 entries and a 4-bit one 16; 16 bits and above get
  // none.
  if (colour_count == 0 && bit_count <= 8) colour_count = 1u << bit_count;
  uint64_t table_at = static_cast<uint64_t>(header_size) + masks;
  uint64_t pixels_at = table_at + colour_count * bitmap::kColourSize;
  // pixels_at is checked first so that size - pixels_at cannot wrap.
  if (pixels_at > size || pixel_bytes > size - pixels_at) return false;

  // Only pointers into data are stored, so the bitmap is usable only as long as data is.
  bitmap->info = data;
  bitmap->colour_table = data + table_at;
  bitmap->pixels = data + pixels_at;
  bitmap->colour_count = static_cast<uint32_t>(colour_count);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->rows = rows;
  bitmap->bit_count = bit_count;
  return true;
}

bool ReadBackgroundPicture(const uint8_t* record, uint32_t size, PackedBitmap* bitmap) {
  // The record must hold at least the file header; the rest is read as the packed bitmap.
  if (!record || size < bitmap::kFileHeaderSize) return false;
  return ReadPackedBitmap(record + bitmap::kFileHeaderSize, size - bitmap::kFileHeaderSize, bitmap);
}

bool FindTablePicture(const uint8_t* table, uint32_t size, uint32_t number, PackedBitmap* bitmap) {
  // size must cover the slot count and the start of the slots before the count is read.
  if (!table || size < picture_table::kSlots || number == 0) return false;
  uint32_t count = ReadU32(table + picture_table::kCount);
  if (number > count) return false;
  // Slot n lies at kSlots + (n - 1) * kSlotSize, computed in 64 bits; number 1 is the first slot.
  uint64_t slot = picture_table::kSlots + (static_cast<uint64_t>(number) - 1) * picture_table::kSlotSize;
  if (slot + picture_table::kSlotSize > size) return false;
  uint32_t offset = ReadU32(table + slot);
  // Offset 0 marks an empty slot; the picture gets only the bytes from its offset to the table's
  // end.
  if (offset == 0 || offset >= size) return false;
  return ReadPackedBitmap(table + offset, size - offset, bitmap);
}

bool BuildPicturePalette(const PackedBitmap& bitmap, uint8_t palette[kPicturePaletteSize]) {
  if (bitmap.bit_count != 8) return false;
  // LOGPALETTE header: version 0x300 and 256 entries.
  WriteU16(palette, 0x300);
  WriteU16(palette + 2, 256);
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t* e = palette + kPicturePaletteEntriesAt + i * 4;
    if (i < bitmap.colour_count) {
      const uint8_t* c = bitmap.colour_table + i * 4;
      // Colour table entries are stored blue, green, red, so they are reversed into red, green,
      // blue.
      e[0] = c[2];
      e[1] = c[1];
      e[2] = c[0];
    } else {
      e[0] = e[1] = e[2] = 0;
    }
    // The first ten and the last ten entries get the no-collapse flag.
    e[3] = (i < 10 || i >= 246) ? kPaletteNoCollapse : 0;
  }
  return true;
}
