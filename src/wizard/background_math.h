// Arithmetic of the painted background in background mode: the vertical gradient (row
// colours, the eight colours of a band and its 8 x 8 dithered pattern bitmap), and where the
// background picture goes. No drawing here: the painting code calls these.
#pragma once
#include <stdint.h>

#include "wizard/layout.h"

// Colour of row y of a gradient over a client area of the given height: for each channel,
// top + y² × (bottom − top) / height², rounded toward zero (slow at the top, fast at the
// bottom). Row `height` has the bottom colour; rows outside 0..height are taken as the nearest
// end. A height of 0 or less has no gradient: the top colour. Only the three colour bytes of
// the inputs count; the result has a zero high byte.
uint32_t GradientRowColour(uint32_t top, uint32_t bottom, int32_t y, int32_t height);

// Pixel rows of the dithered gradient are painted in bands of this many rows.
constexpr int32_t kGradientBandRows = 8;

// Number of bands that cover a client area of the given height (0 for a height of 0 or less).
int32_t GradientBandCount(int32_t height);

// The rectangle of band k across a client area of the given width: rows 8k to 8k + 8.
Rect GradientBandRect(int32_t band, int32_t width);

// The eight colours of the band starting at row y0: the gradient at rows y0, y0 + 8, ...,
// y0 + 56, each row limited to the height.
void GradientBandColours(uint32_t top, uint32_t bottom, int32_t y0, int32_t height, uint32_t colours[8]);

// Which of the band's eight colours each pixel of the pattern takes, by memory row (the
// bitmap is bottom-up) and column.
extern const uint8_t kGradientDitherTable[8][8];

// The pattern bitmap of a band as a packed device-independent bitmap: a 40-byte header
// (8 x 8 pixels, 1 plane, 24 bits, image size 192) and 192 bytes of pixels, each written
// blue, green, red, colour kGradientDitherTable[row][column] of `colours`.
constexpr uint32_t kDitherBitmapHeaderSize = 40;
constexpr uint32_t kDitherBitmapPixelSize = 8 * 8 * 3;
constexpr uint32_t kDitherBitmapSize = kDitherBitmapHeaderSize + kDitherBitmapPixelSize;
void BuildDitherBitmap(const uint32_t colours[8], uint8_t bitmap[kDitherBitmapSize]);

// Where one copy of an unstretched, untiled picture of w × h goes in the client rectangle:
// at the top-left corner, moved by the centre and align flags (right-align wins over
// horizontal centring, bottom-align over vertical centring). A picture larger than the area
// keeps its own size; centred, it overhangs equally on both sides and is clipped.
Rect PlacePicture(uint32_t display_flags, const Rect& client, int32_t width, int32_t height);

// How the background picture is drawn: tiled when the tile flag is set (whatever the stretch
// flag says), stretched over the client rectangle with the stretch flag, else placed once.
enum class PictureFill { kPlaced, kStretched, kTiled };
PictureFill BackgroundPictureFill(uint32_t display_flags);

// A stretched picture whose size already equals the client rectangle's is copied as it is;
// any other needs the halftone stretch mode.
bool StretchNeedsHalftone(const Rect& client, int32_t width, int32_t height);

// Tiling: copies at the picture's own size from the client's top-left corner, every width
// pixels across and every height pixels down, as long as a copy's top-left corner lies in the
// client rectangle. A picture without area (width or height 0 or less) gives no copies.
struct TileGrid {
  int32_t columns;
  int32_t rows;
};
TileGrid BackgroundTileGrid(const Rect& client, int32_t width, int32_t height);
// The rectangle of the copy in the given column and row.
Rect BackgroundTileRect(const Rect& client, int32_t width, int32_t height, int32_t column, int32_t row);

// The product title is drawn twice on the background: its shadow, then the text itself. Both
// end 14 pixels from the screen's right and bottom edges; the text starts 10 pixels from the
// top-left corner and the shadow 14, so a left-aligned title's shadow lies 4 pixels right
// and below, a right-aligned one's 4 pixels below.
Rect TitleShadowRect(int32_t screen_width, int32_t screen_height);
Rect TitleTextRect(int32_t screen_width, int32_t screen_height);
