// The pictures the wizard draws: packed device-independent bitmaps (a BITMAPINFOHEADER, its
// colour table and the pixel rows), found in the background picture record and in the
// picture table of banner and side-panel pictures. Every length is checked against the
// record that holds the picture; a picture that does not fit is not drawn.
#pragma once
#include <stdint.h>

struct PackedBitmap {
  const uint8_t* info;          // the header and colour table, as the drawing call takes them
  const uint8_t* colour_table;  // colour_count entries of blue, green, red, 0
  const uint8_t* pixels;        // the pixel rows
  uint32_t colour_count;
  int32_t width;
  int32_t height;  // as stored: negative when the rows run top-down
  int32_t rows;    // the picture's height on screen
  uint16_t bit_count;
};

// Larger pictures than this in either direction are refused.
constexpr int32_t kMaxPictureSide = 0xFFFF;

// Reads the packed bitmap at the start of data (size bytes). The colour table follows the
// header and holds biClrUsed entries, or when that is 0 two to the power of the bit count
// for up to 8 bits per pixel and none above; with BI_BITFIELDS three colour masks come first.
// The pixel rows follow the colour table. False when the header, the table or the rows
// (uncompressed: whole rows of 4-byte multiples; RLE: biSizeImage bytes) reach past the end,
// or the bitmap is of a kind that cannot be drawn.
bool ReadPackedBitmap(const uint8_t* data, uint32_t size, PackedBitmap* bitmap);

// The background picture record is a BMP file: its 14-byte file header is skipped.
bool ReadBackgroundPicture(const uint8_t* record, uint32_t size, PackedBitmap* bitmap);

// Picture number n (1 to the slot count) of the picture table: u32 slot count, then one u32
// offset from the table's start per picture number. False for number 0, a number above the
// count, an empty slot (offset 0) or a picture that does not fit in the table.
bool FindTablePicture(const uint8_t* table, uint32_t size, uint32_t number, PackedBitmap* bitmap);

// The logical palette made for an 8-bit picture, as a LOGPALETTE: version 0x300, 256
// entries, then the entries as PALETTEENTRY bytes (red, green, blue, flags): the picture's
// colours in order, entries 0 to 9 and 246 to 255 flagged PC_NOCOLLAPSE. Entries beyond the
// picture's own colour table are black. False (and nothing written) for pictures of another
// bit count.
constexpr uint8_t kPaletteNoCollapse = 0x04;
constexpr uint32_t kPicturePaletteEntriesAt = 4;
constexpr uint32_t kPicturePaletteSize = kPicturePaletteEntriesAt + 256 * 4;
bool BuildPicturePalette(const PackedBitmap& bitmap, uint8_t palette[kPicturePaletteSize]);
