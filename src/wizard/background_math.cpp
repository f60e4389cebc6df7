/*
 * Computes, without drawing, the numbers the background painter needs: colours of a quadratic
 * vertical gradient, the eight sample colours of each 8-row band and the 24-bit 8 x 8 bitmap that
 * mixes them, and the rectangles for a placed, stretched or tiled picture and for the title and
 * its shadow. The functions keep no state between calls; kGradientDitherTable is the only shared
 * data. Intermediate values are carried in 64 bits and narrowed through Saturate, so large or
 * negative sizes give clamped edges instead of wrapped ones.
 */
#include "wizard/background_math.h"

#include "common/bytes.h"

namespace {

// Each rectangle edge below passes through this clamp, so a band start near INT32_MAX plus 8 stays
// at INT32_MAX instead of wrapping negative.
int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t GradientRowColour(uint32_t top, uint32_t bottom, int32_t y, int32_t height) {
  // The high byte of bottom is never read either, because each channel is masked with 0xFF below.
  top &= 0x00FFFFFFu;
  if (height <= 0) return top;
  if (y < 0) y = 0;
  // With y kept in 0..height, y2 / h2 lies between 0 and 1, so each channel stays between from and
  // to and fits its byte.
  if (y > height) y = height;
  // y² × 255 needs more than 32 bits on screens taller than about 2,900 rows.
  int64_t y2 = static_cast<int64_t>(y) * y;
  int64_t h2 = static_cast<int64_t>(height) * height;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int64_t from = (top >> shift) & 0xFF;
    int64_t to = (bottom >> shift) & 0xFF;
    // Example: from 255, to 0, height 10, y 5: 25 × −255 = −6375, and −6375 / 100 truncates to
    // −63, so the channel is 192, only a quarter of the way at half the height.
    int64_t channel = from + y2 * (to - from) / h2;
    result |= static_cast<uint32_t>(channel) << shift;
  }
  return result;
}

int32_t GradientBandCount(int32_t height) {
  if (height <= 0) return 0;
  // Rounds up: a height of 20 gives (20 + 7) / 8 = 3 bands, the last covering rows 16 to 24, past
  // the bottom.
  return static_cast<int32_t>((static_cast<int64_t>(height) + kGradientBandRows - 1) / kGradientBandRows);
}

Rect GradientBandRect(int32_t band, int32_t width) {
  int64_t y0 = static_cast<int64_t>(band) * kGradientBandRows;
  return Rect{0, Saturate(y0), width, Saturate(y0 + kGradientBandRows)};
}

void GradientBandColours(uint32_t top, uint32_t bottom, int32_t y0, int32_t height, uint32_t colours[8]) {
  for (int i = 0; i < 8; ++i) {
    // The eight sample rows reach 56 rows below y0, far past the band. Example: height 30, y0 8
    // gives rows 8, 16, 24, 30, 30, 30, 30, 30. A negative row is clamped to 0 by
    // GradientRowColour.
    int64_t row = static_cast<int64_t>(y0) + static_cast<int64_t>(i) * kGradientBandRows;
    if (row > height) row = height;
    colours[i] = GradientRowColour(top, bottom, Saturate(row), height);
  }
}

const uint8_t kGradientDitherTable[8][8] = {
    {0, 3, 1, 4, 2, 5, 3, 6}, {7, 4, 6, 3, 5, 2, 4, 1}, {2, 5, 3, 6, 4, 7, 5, 0}, {1, 6, 0, 5, 7, 4, 6, 3},
    {4, 7, 5, 0, 6, 1, 7, 2}, {3, 0, 2, 7, 1, 6, 0, 5}, {6, 1, 7, 2, 0, 3, 1, 4}, {5, 2, 4, 1, 3, 0, 2, 7},
};

void BuildDitherBitmap(const uint32_t colours[8], uint8_t bitmap[kDitherBitmapSize]) {
  // Zeroing first leaves every field not written below at zero, including compression at offset
  // 16, which means uncompressed RGB.
  for (uint32_t i = 0; i < kDitherBitmapHeaderSize; ++i) bitmap[i] = 0;
  WriteU32(bitmap + 0, kDitherBitmapHeaderSize);  // biSize
  WriteU32(bitmap + 4, 8);                        // biWidth
  WriteU32(bitmap + 8, 8);                        // biHeight: positive, rows bottom-up
  WriteU16(bitmap + 12, 1);                       // biPlanes
  WriteU16(bitmap + 14, 24);                      // biBitCount
  WriteU32(bitmap + 20, kDitherBitmapPixelSize);  // biSizeImage
  uint8_t* pixels = bitmap + kDitherBitmapHeaderSize;
  // 8 pixels of 3 bytes make 24 bytes a row, already a multiple of 4: no row padding.
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      uint32_t colour = colours[kGradientDitherTable[row][column]];
      uint8_t* p = pixels + row * 24 + column * 3;
      // The colour holds red in its low byte and blue in bits 16 to 23, while 24-bit bitmap pixels
      // are stored blue, green, red; hence the reversed shifts.
      p[0] = static_cast<uint8_t>(colour >> 16);  // blue
      p[1] = static_cast<uint8_t>(colour >> 8);   // green
      p[2] = static_cast<uint8_t>(colour);        // red
    }
  }
}

Rect PlacePicture(uint32_t display_flags, const Rect& client, int32_t width, int32_t height) {
  int64_t w = width < 0 ? 0 : width;
  int64_t h = height < 0 ? 0 : height;
  int64_t x = client.left;
  int64_t y = client.top;
  // The align tests come after the centre tests and overwrite x or y. Example: client 0..100,
  // width 140, centred: x = (100 − 140) / 2 = −20, giving −20..120.
  if (display_flags & display_flag::kCentrePictureHorizontally) x = client.left + (static_cast<int64_t>(client.right) - client.left - w) / 2;
  if (display_flags & display_flag::kRightAlignPicture) x = client.right - w;
  if (display_flags & display_flag::kCentrePictureVertically) y = client.top + (static_cast<int64_t>(client.bottom) - client.top - h) / 2;
  if (display_flags & display_flag::kBottomAlignPicture) y = client.bottom - h;
  return Rect{Saturate(x), Saturate(y), Saturate(x + w), Saturate(y + h)};
}

PictureFill BackgroundPictureFill(uint32_t display_flags) {
  if (display_flags & display_flag::kTilePicture) return PictureFill::kTiled;
  if (display_flags & display_flag::kStretchPicture) return PictureFill::kStretched;
  return PictureFill::kPlaced;
}

bool StretchNeedsHalftone(const Rect& client, int32_t width, int32_t height) {
  return static_cast<int64_t>(client.right) - client.left != width ||
         static_cast<int64_t>(client.bottom) - client.top != height;
}

TileGrid BackgroundTileGrid(const Rect& client, int32_t width, int32_t height) {
  int64_t client_width = static_cast<int64_t>(client.right) - client.left;
  int64_t client_height = static_cast<int64_t>(client.bottom) - client.top;
  // Example: client width 100, tile width 30 gives (100 + 29) / 30 = 4 columns at 0, 30, 60 and
  // 90, the last one clipped.
  if (width <= 0 || height <= 0 || client_width <= 0 || client_height <= 0) return TileGrid{0, 0};
  return TileGrid{static_cast<int32_t>((client_width + width - 1) / width),
                  static_cast<int32_t>((client_height + height - 1) / height)};
}

Rect BackgroundTileRect(const Rect& client, int32_t width, int32_t height, int32_t column, int32_t row) {
  int64_t x = client.left + static_cast<int64_t>(column) * width;
  int64_t y = client.top + static_cast<int64_t>(row) * height;
  return Rect{Saturate(x), Saturate(y), Saturate(x + width), Saturate(y + height)};
}

Rect TitleShadowRect(int32_t screen_width, int32_t screen_height) {
  return Rect{14, 14, Saturate(static_cast<int64_t>(screen_width) - 14), Saturate(static_cast<int64_t>(screen_height) - 14)};
}

Rect TitleTextRect(int32_t screen_width, int32_t screen_height) {
  return Rect{10, 10, Saturate(static_cast<int64_t>(screen_width) - 14), Saturate(static_cast<int64_t>(screen_height) - 14)};
}
