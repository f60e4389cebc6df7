/*
 * Creates the installer's main window and paints its background. CreateMainWindow reads the setup
 * header's display flags to choose between the full-screen background style and a centred
 * captioned window, then creates the wizard frame dialog inside it. RegisterMainClass must run
 * first. In background mode MainWindowProc answers WM_PAINT through PaintBackground. It realises a
 * palette on displays of 256 colours or fewer and draws into an off-screen bitmap when one can be
 * made. It then lays down the fill, the background picture and the product title in that order,
 * and copies the repainted rectangle to the screen.
 */
#include "wizard/main_window.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "wizard/background_math.h"
#include "wizard/frame.h"
#include "wizard/wizard_state.h"

namespace {

using namespace plat;

// Reads a header field; 0 when there is no header or the 4 bytes lie past its end, so a missing
// field means no flags and colour 0.
uint32_t HeaderU32(uint32_t offset) {
  const Block& h = g_package.header.block;
  return h.data && RangeWithin(h.size, offset, 4) ? ReadU32(h.data + offset) : 0;
}

// Windows' window styles of the two modes.
constexpr uint32_t kBackgroundStyle = kWsPopup | kWsClipChildren;
constexpr uint32_t kBorderedBackgroundStyle = kWsOverlappedWindow | kWsClipChildren;
constexpr uint32_t kWindowedStyle = kWsCaption | kWsSysMenu | kWsMinimizeBox;

// 256 colours or fewer: 1 plane x 8 bits = 8 is a palette display, 1 x 16 = 16 is not.
bool PaletteDisplay(DeviceContext dc) { return DeviceCaps(dc, kPlanes) * DeviceCaps(dc, kBitsPixel) <= 8; }

// One rectangle filled with a solid brush of one colour.
void FillColour(DeviceContext dc, const Rect& r, ColorRef colour) {
  GdiObject brush = NewSolidBrush(colour);
  if (!brush) return;
  FillWithBrush(dc, &r, brush);
  DeleteGdiObject(brush);
}

// Overlap of two rectangles. Disjoint ones give an empty rectangle, not an inverted one: left 20
// and right 10 become 20 and 20.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The gradient is computed over the whole client height, so a row keeps its colour whichever part
// of the window is repainted.
void FillBackground(DeviceContext dc, const Rect& client, const Rect& invalid, uint32_t flags) {
  const ColorRef top = HeaderU32(header::kTopColour), bottom = HeaderU32(header::kBottomColour);
  // Without the gradient flag only the invalid rectangle is filled, with the top colour.
  if (!(flags & display_flag::kGradient)) {
    FillColour(dc, invalid, top);
    return;
  }
  const int32_t height = RectHeight(client);
  if (height <= 0) return;
  // Palette displays and the nt4 case shade row by row with solid brushes instead of dithered
  // bands.
  if (PaletteDisplay(dc) || g_startup.nt4) {
    // Row by row, a brush for every change of colour.
    GdiObject brush = nullptr;
    ColorRef last = 0;
    for (int32_t y = invalid.top; y <= invalid.bottom; ++y) {
      ColorRef c = GradientRowColour(top, bottom, y, height);
      // A new brush is made only when a row's colour differs from the row above, so a run of equal
      // rows shares one brush.
      if (!brush || c != last) {
        if (brush) DeleteGdiObject(brush);
        brush = NewSolidBrush(c);
        last = c;
      }
      Rect row{invalid.left, y, invalid.right, y + 1};
      if (brush) FillWithBrush(dc, &row, brush);
    }
    if (brush) DeleteGdiObject(brush);
    return;
  }
  // Bands of eight rows, each filled with its dithered 8 x 8 pattern.
  uint8_t* bitmap = static_cast<uint8_t*>(AllocRetry(kDitherBitmapSize));
  // Without the dither bitmap the area falls back to the solid top colour.
  if (!bitmap) {
    FillColour(dc, invalid, top);
    return;
  }
  // Every band of the client is filled, whatever the invalid rectangle. A band whose brush cannot
  // be made is left unpainted.
  const int32_t bands = GradientBandCount(height);
  for (int32_t k = 0; k < bands; ++k) {
    uint32_t colours[8];
    GradientBandColours(top, bottom, k * kGradientBandRows, height, colours);
    BuildDitherBitmap(colours, bitmap);
    GdiObject brush = NewPatternBrush(bitmap, kDibRgbColors);
    if (!brush) continue;
    Rect band = GradientBandRect(k, RectWidth(client));
    FillWithBrush(dc, &band, brush);
    DeleteGdiObject(brush);
  }
  FreeBlock(bitmap);
}

// Stretches the whole picture onto r.
void DrawAt(DeviceContext dc, const PackedBitmap& p, const Rect& r) {
  StretchBitmap(dc, r.left, r.top, RectWidth(r), RectHeight(r), 0, 0, p.width, p.rows, p.pixels, p.info,
                kDibRgbColors, kSrcCopy);
}

void DrawBackgroundPicture(DeviceContext dc, const Rect& client, const PackedBitmap& p, uint32_t flags) {
  switch (BackgroundPictureFill(flags)) {
    case PictureFill::kTiled: {
      TileGrid grid = BackgroundTileGrid(client, p.width, p.rows);
      for (int32_t row = 0; row < grid.rows; ++row)
        for (int32_t column = 0; column < grid.columns; ++column)
          DrawAt(dc, p, BackgroundTileRect(client, p.width, p.rows, column, row));
      break;
    }
    case PictureFill::kStretched:
      // When halftone stretching is needed, the stretch mode is switched and the brush origin
      // reset, as halftone mode requires. Both are put back afterwards.
      if (!StretchNeedsHalftone(client, p.width, p.rows)) {
        DrawAt(dc, p, client);
      } else {
        int previous = SetStretchMode(dc, kHalftone);
        SetBrushOrigin(dc, 0, 0);
        DrawAt(dc, p, client);
        SetStretchMode(dc, previous);
        SetBrushOrigin(dc, 0, 0);
      }
      break;
    case PictureFill::kPlaced:
      DrawAt(dc, p, PlacePicture(flags, client, p.width, p.rows));
      break;
  }
}

void DrawProductTitle(DeviceContext dc) {
  const Block& text = g_package.titleText;
  const Block& style = g_package.titleStyle;
  // Nothing is drawn without a non-empty title or with a style block shorter than
  // title_style::kSize, which guards every field read below.
  if (!text.data || !text.data[0] || !style.data || style.size < title_style::kSize) return;
  GdiObject font = NewFont(style.data + title_style::kFont);
  GdiObject previous = font ? SelectInto(dc, font) : nullptr;
  SetBackMode(dc, kTransparent);
  // A non-zero alignment field right-aligns the title.
  uint32_t format = kDtNoPrefix | kDtNoClip | (ReadU32(style.data + title_style::kAlignment) ? kDtRight : 0);
  const char* title = reinterpret_cast<const char*>(text.data);
  // The shadow is drawn first so the title text lands on top of it.
  Rect shadow = TitleShadowRect(g_startup.screenWidth, g_startup.screenHeight);
  SetTextColour(dc, ReadU32(style.data + title_style::kShadowColour));
  DrawTextIn(dc, title, &shadow, format);
  Rect front = TitleTextRect(g_startup.screenWidth, g_startup.screenHeight);
  SetTextColour(dc, ReadU32(style.data + title_style::kTextColour));
  DrawTextIn(dc, title, &front, format);
  // The previous font is selected back before the new font is deleted.
  if (font) {
    if (previous) SelectInto(dc, previous);
    DeleteGdiObject(font);
  }
}

}  // namespace

bool BackgroundMode() { return (HeaderU32(header::kDisplayFlags) & display_flag::kBackgroundWindow) != 0; }

bool RegisterMainClass(InstanceHandle instance) {
  WindowClassInfo info{kCsHRedraw | kCsVRedraw, MainWindowProc, instance, kMainIconId, true, kMainClassName};
  return RegisterWindowClass(info);
}

void FillSolidRect(DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height, ColorRef colour) {
  SetBackColour(dc, colour);
  Rect r{x, y, x + width, y + height};
  FillOpaque(dc, &r);
}

GdiObject CreatePicturePalette(DeviceContext dc, const PackedBitmap& bitmap) {
  // Only 8-bit pictures get a palette of their own; the caller then uses a halftone palette.
  if (bitmap.bit_count != 8) return nullptr;
  uint8_t* palette = static_cast<uint8_t*>(AllocRetry(kPicturePaletteSize));
  if (!palette) return nullptr;
  GdiObject made = nullptr;
  if (BuildPicturePalette(bitmap, palette)) {
    // On an 8-bit palette device the first and last ten entries (4 bytes each, hence 246 * 4) are
    // the system's static colours. The working block is freed whether or not a palette was made.
    if (DeviceCaps(dc, kBitsPixel) == 8 && (DeviceCaps(dc, kRasterCaps) & kRcPalette)) {
      uint8_t* entries = palette + kPicturePaletteEntriesAt;
      SystemPaletteEntries(dc, 0, 10, entries);
      SystemPaletteEntries(dc, 246, 10, entries + 246 * 4);
    }
    made = NewPalette(palette);
  }
  FreeBlock(palette);
  return made;
}

void PaintBackground(WindowHandle window) {
  const uint32_t flags = HeaderU32(header::kDisplayFlags);
  Rect client;
  if (!ClientRect(window, &client)) return;
  PaintInfo paint;
  DeviceContext dc = BeginPainting(window, &paint);
  if (!dc) return;
  PackedBitmap picture;
  const Block& bg = g_package.backgroundPicture;
  bool hasPicture = bg.data && ReadBackgroundPicture(bg.data, bg.size, &picture);

  GdiObject palette = nullptr, previousPalette = nullptr;
  // The palette is selected and realised on the screen context before any drawing, so colours map
  // through it.
  if (PaletteDisplay(dc)) {
    if (hasPicture && picture.bit_count == 8) palette = CreatePicturePalette(dc, picture);
    if (!palette) palette = NewHalftonePalette(dc);
    if (palette) {
      previousPalette = SelectPaletteInto(dc, palette, false);
      RealizePaletteOf(dc);
    }
  }

  DeviceContext target = dc;
  DeviceContext memory = NewMemoryContext(dc);
  // A failed memory context or bitmap leaves target on the screen context, drawing directly
  // without buffering.
  GdiObject buffer = memory ? NewCompatibleBitmap(dc, RectWidth(client), RectHeight(client)) : nullptr;
  GdiObject previousBitmap = nullptr;
  if (memory && buffer) {
    previousBitmap = SelectInto(memory, buffer);
    target = memory;
  }
  // The fill is limited to the invalid part of the client.
  FillBackground(target, client, Intersect(paint.paint, client), flags);
  if (hasPicture) DrawBackgroundPicture(target, client, picture, flags);
  DrawProductTitle(target);
  if (target == memory) {
    const Rect& r = paint.paint;
    // Only the invalid rectangle is copied back to the screen.
    CopyBits(dc, r.left, r.top, RectWidth(r), RectHeight(r), memory, r.left, r.top, kSrcCopy);
    // The buffer is deselected before it and the memory context are deleted.
    if (previousBitmap) SelectInto(memory, previousBitmap);
  }
  if (buffer) DeleteGdiObject(buffer);
  if (memory) DeleteMemoryContext(memory);
  if (palette) {
    // The old palette is reselected as a background palette before the new one is deleted.
    // EndPainting comes last.
    if (previousPalette) SelectPaletteInto(dc, previousPalette, true);
    DeleteGdiObject(palette);
  }
  EndPainting(window, &paint);
}

intptr_t VZ_WINAPI MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmPaint:
      // A minimised window, and windowed mode, get the default painting.
      if (BackgroundMode() && !WindowIsIconic(window)) {
        PaintBackground(window);
        if (g_wizard.frame) RedrawWithFlags(g_wizard.frame, kRdwFrame);
        return 0;
      }
      break;
    case kWmActivateApp:
      // Activation of the application is passed to the frame as a non-client activation, so its
      // caption follows the application's active state.
      if (g_wizard.frame) PostWindowMessage(g_wizard.frame, kWmNcActivate, wParam, 0);
      break;
    case kWmSysCommand: {
      // The low four bits of a system command are masked off before comparing.
      uintptr_t command = wParam & 0xFFF0;
      // Maximise and restore show the frame normally; the command still goes on to default
      // processing.
      if (command == kScMaximize || command == kScRestore) {
        if (g_wizard.frame) ShowWindowAs(g_wizard.frame, kSwShowNormal);
        break;
      }
      // Closing is turned into the Cancel button so the wizard's own cancel path decides. Without
      // a button bar the page result is set to cancel. Returning 0 keeps the default close from
      // destroying the window.
      if (command == kScClose) {
        if (g_wizard.buttonBar)
          PostWindowMessage(g_wizard.buttonBar, kWmCommand, ::kIdCancel, 0);
        else
          g_run.pageResult = kPageResultCancel;
        return 0;
      }
      break;
    }
    case kWmNcDestroy:
      // The handle is cleared before the quit message ends the message loop.
      if (g_wizard.mainWindow == window) g_wizard.mainWindow = nullptr;
      PostQuit(0);
      break;
    case kWmPathHashQuery:
      // Answers only when wParam is 1 and lParam is 2; other values fall through to default
      // processing.
      if (wParam == 1 && lParam == 2) return static_cast<intptr_t>(g_startup.pathHash);
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

bool CreateMainWindow() {
  const int32_t screenWidth = g_startup.screenWidth, screenHeight = g_startup.screenHeight;
  const uint32_t flags = HeaderU32(header::kDisplayFlags);
  uint32_t style;
  int x = 0, y = 0, width, height;
  uint16_t frameTemplate;
  if (flags & display_flag::kBackgroundWindow) {
    style = (flags & display_flag::kBordered) ? kBorderedBackgroundStyle : kBackgroundStyle;
    if (flags & display_flag::kMaximised) style |= kWsMaximize;
    // Background mode covers the whole screen from its top-left corner.
    width = screenWidth;
    height = screenHeight;
    frameTemplate = kTemplateFrame;
  } else {
    style = kWindowedStyle;
    WizardSize wizard = CurrentWizardSize();
    Rect r{0, 0, wizard.width, wizard.height};
    // The wizard size is the client size; it is grown by the caption and border of the style, and
    // the result is centred.
    AdjustRectForStyle(&r, style, 0);
    width = RectWidth(r);
    height = RectHeight(r);
    Point origin = CentredWindowOrigin(screenWidth, screenHeight, width, height);
    x = origin.x;
    y = origin.y;
    frameTemplate = kTemplateWindowedFrame;
  }
  WindowHandle main = CreateWindowOfClass(0, kMainClassName, GetString(7, 0), style, x, y, width, height, nullptr, 0,
                                          g_startup.instance);
  if (!main) return false;
  g_wizard.mainWindow = main;
  // If the frame cannot be created the main window is destroyed and the handle cleared, so a
  // failure leaves nothing behind.
  if (!CreateDialogFromTemplate(g_startup.instance, frameTemplate, main, FrameDialogProc, 0)) {
    DestroyWindowAndChildren(main);
    g_wizard.mainWindow = nullptr;
    return false;
  }
  ShowWindowAs(main, kSwShowNormal);
  // Updating at once paints the window before the caller continues.
  UpdateNow(main);
  return true;
}
