// Banner and side-panel pictures with their sunken frames, and etched lines.
#include "wizard/frame.h"
#include "wizard/main_window.h"

using namespace plat;

void DrawPictureAndLines(DeviceContext dc, const PackedBitmap* picture, const Rect* pictureRect, const Rect* lineRect,
                         uint32_t areaColour, bool frame) {
  if (!dc) return;
  // The two edge colours are worked out once and used for both the picture's frame and the etched
  // line.
  LineColours colours = EdgeColours(areaColour, SystemColor(kColorBtnShadow), SystemColor(kColorBtnHighlight));
  if (pictureRect) {
    if (picture) {
      GdiObject palette = nullptr, previous = nullptr;
      // A palette is selected only for a picture of 8 bits or fewer on a device that shows at most
      // 256 colours (planes × bits per pixel ≤ 8). An 8-bit picture gets a palette from its own
      // colour table, and anything else, or a failed attempt, gets the halftone palette.
      if (picture->bit_count <= 8 && DeviceCaps(dc, kPlanes) * DeviceCaps(dc, kBitsPixel) <= 8) {
        if (picture->bit_count == 8) palette = CreatePicturePalette(dc, *picture);
        if (!palette) palette = NewHalftonePalette(dc);
        if (palette) {
          previous = SelectPaletteInto(dc, palette, false);
          RealizePaletteOf(dc);
        }
      }
      // The source and target sizes are both the picture's own, so it is copied at full size
      // starting at the rectangle's top-left corner.
      StretchBitmap(dc, pictureRect->left, pictureRect->top, picture->width, picture->rows, 0, 0, picture->width,
                    picture->rows, picture->pixels, picture->info, kDibRgbColors, kSrcCopy);
      if (palette) {
        // The earlier palette goes back into the device context before the created one is deleted,
        // so the context never holds a deleted palette.
        if (previous) SelectPaletteInto(dc, previous, true);
        DeleteGdiObject(palette);
      }
    }
    if (frame) {
      Stroke strokes[4];
      SunkenFrameStrokes(*pictureRect, colours, strokes);
      for (const Stroke& s : strokes) FillSolidRect(dc, s.x, s.y, s.width, s.height, s.colour);
    }
  }
  if (lineRect) {
    Stroke strokes[2];
    EtchedLineStrokes(*lineRect, colours, strokes);
    for (const Stroke& s : strokes) FillSolidRect(dc, s.x, s.y, s.width, s.height, s.colour);
  }
}
