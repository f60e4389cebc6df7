// Painting over GDI.

#include "platform/drawing.h"
#include "platform/win32/system_functions.h"

namespace plat {

namespace {

// The portable handle types carry the GDI handles as they are, so these casts are the only
// conversion, and Native copies the four edges into a RECT in the same order.
HDC Dc(DeviceContext dc) { return static_cast<HDC>(dc); }
HGDIOBJ Obj(GdiObject o) { return static_cast<HGDIOBJ>(o); }
RECT Native(const Rect* r) { return RECT{r->left, r->top, r->right, r->bottom}; }

}  // namespace

// The device context is both returned and kept in info, so EndPainting can later hand the same one
// back to EndPaint.
DeviceContext BeginPainting(WindowHandle window, PaintInfo* info) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(static_cast<HWND>(window), &ps);
  info->dc = dc;
  info->erase = ps.fErase != 0;
  info->paint = Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
  return dc;
}

// EndPaint gets a zeroed PAINTSTRUCT whose only filled field is the device context that
// BeginPainting stored in info.
void EndPainting(WindowHandle window, const PaintInfo* info) {
  PAINTSTRUCT ps;
  ZeroMemory(&ps, sizeof ps);
  ps.hdc = Dc(info->dc);
  EndPaint(static_cast<HWND>(window), &ps);
}

// The thin wrappers below pass their arguments straight to GDI; those returning bool map a nonzero
// GDI result to true.
int DeviceCaps(DeviceContext dc, int index) { return GetDeviceCaps(Dc(dc), index); }
ColorRef SystemColor(int index) { return GetSysColor(index); }
GdiObject SystemColorBrush(int index) { return GetSysColorBrush(index); }
GdiObject NewSolidBrush(ColorRef colour) { return CreateSolidBrush(colour); }
GdiObject NewPatternBrush(const void* packedBitmap, uint32_t usage) {
  return CreateDIBPatternBrushPt(packedBitmap, usage);
}
GdiObject NewFont(const void* logFont) { return CreateFontIndirectA(static_cast<const LOGFONTA*>(logFont)); }
GdiObject SelectInto(DeviceContext dc, GdiObject object) { return SelectObject(Dc(dc), Obj(object)); }
bool DeleteGdiObject(GdiObject object) { return DeleteObject(Obj(object)) != 0; }
ColorRef SetBackColour(DeviceContext dc, ColorRef colour) { return SetBkColor(Dc(dc), colour); }
ColorRef SetTextColour(DeviceContext dc, ColorRef colour) { return SetTextColor(Dc(dc), colour); }
int SetBackMode(DeviceContext dc, int mode) { return SetBkMode(Dc(dc), mode); }
// The previous brush origin is not asked for, so only success or failure comes back.
bool SetBrushOrigin(DeviceContext dc, int x, int y) { return SetBrushOrgEx(Dc(dc), x, y, nullptr) != 0; }
int SetStretchMode(DeviceContext dc, int mode) { return SetStretchBltMode(Dc(dc), mode); }

bool FillWithBrush(DeviceContext dc, const Rect* rect, GdiObject brush) {
  RECT r = Native(rect);
  return FillRect(Dc(dc), &r, static_cast<HBRUSH>(brush)) != 0;
}

// ExtTextOutA with ETO_OPAQUE and no characters paints the rectangle in the context's current
// background colour, so SetBackColour must come first to choose the fill.
bool FillOpaque(DeviceContext dc, const Rect* rect) {
  RECT r = Native(rect);
  return ExtTextOutA(Dc(dc), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr) != 0;
}

// The length of -1 makes DrawTextA measure the zero-terminated text itself. The rectangle is
// copied back because some formats move its edges, and the result is DrawTextA's text height.
int DrawTextIn(DeviceContext dc, const char* text, Rect* rect, uint32_t format) {
  RECT r = Native(rect);
  int h = DrawTextA(Dc(dc), text, -1, &r, format);
  *rect = Rect{r.left, r.top, r.right, r.bottom};
  return h;
}

int StretchBitmap(DeviceContext dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* pixels, const void* bitmapInfo, uint32_t usage, uint32_t rop) {
  return StretchDIBits(Dc(dc), x, y, width, height, srcX, srcY, srcWidth, srcHeight, pixels,
                       static_cast<const BITMAPINFO*>(bitmapInfo), usage, rop);
}

// A memory context, its compatible bitmap and CopyBits together give off-screen drawing; the
// context is freed with DeleteMemoryContext and the bitmap with DeleteGdiObject.
DeviceContext NewMemoryContext(DeviceContext dc) { return CreateCompatibleDC(Dc(dc)); }
GdiObject NewCompatibleBitmap(DeviceContext dc, int width, int height) {
  return CreateCompatibleBitmap(Dc(dc), width, height);
}
bool CopyBits(DeviceContext to, int x, int y, int width, int height, DeviceContext from, int fromX, int fromY,
              uint32_t rop) {
  return BitBlt(Dc(to), x, y, width, height, Dc(from), fromX, fromY, rop) != 0;
}
bool DeleteMemoryContext(DeviceContext dc) { return DeleteDC(Dc(dc)) != 0; }

GdiObject NewPalette(const void* logPalette) { return CreatePalette(static_cast<const LOGPALETTE*>(logPalette)); }
GdiObject NewHalftonePalette(DeviceContext dc) { return CreateHalftonePalette(Dc(dc)); }
// The background flag goes to SelectPalette as its force-background argument; RealizePaletteOf
// then maps the selected palette and returns the number of entries it changed.
GdiObject SelectPaletteInto(DeviceContext dc, GdiObject palette, bool background) {
  return SelectPalette(Dc(dc), static_cast<HPALETTE>(palette), background);
}
uint32_t RealizePaletteOf(DeviceContext dc) { return RealizePalette(Dc(dc)); }
uint32_t SystemPaletteEntries(DeviceContext dc, uint32_t start, uint32_t count, void* entries) {
  return GetSystemPaletteEntries(Dc(dc), start, count, static_cast<PALETTEENTRY*>(entries));
}

}  // namespace plat
