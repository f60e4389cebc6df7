// Painting the installer's own windows: the background, pictures, separator lines, the
// product title, and the colours of controls. The calls keep the semantics of the GDI
// functions they are named after. On the simulated machine nothing is drawn: the calls hand
// out handles, keep counts (sim::DrawingCounts) and answer as a 32-bit display would.
#pragma once
#include "platform/types.h"
#include "platform/windows.h"

namespace plat {

using DeviceContext = void*;
using GdiObject = void*;  // brush, font, bitmap, palette
using ColorRef = uint32_t;  // 0x00BBGGRR

// PAINTSTRUCT, the parts the installer reads.
struct PaintInfo {
  DeviceContext dc;
  bool erase;
  Rect paint;  // the invalid rectangle
};

// GetSysColor indexes.
constexpr int kColorWindow = 5;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnHighlight = 20;

// GetDeviceCaps indexes and values.
constexpr int kBitsPixel = 12;
constexpr int kPlanes = 14;
constexpr int kRasterCaps = 38;
constexpr int kRcPalette = 0x0100;

// Background modes, text formats, raster operations, stretch modes.
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
constexpr uint32_t kDtRight = 0x0002;
constexpr uint32_t kDtNoClip = 0x0100;
constexpr uint32_t kDtNoPrefix = 0x0800;
constexpr uint32_t kEtoOpaque = 0x0002;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kDibRgbColors = 0;
constexpr int kHalftone = 4;

// The 60 bytes of a LOGFONTA as a package stores them.
constexpr size_t kLogFontSize = 60;

// BeginPaint / EndPaint.
DeviceContext BeginPainting(WindowHandle window, PaintInfo* info);
void EndPainting(WindowHandle window, const PaintInfo* info);
// GetDeviceCaps.
int DeviceCaps(DeviceContext dc, int index);
// GetSysColor, GetSysColorBrush (a system brush, never deleted).
ColorRef SystemColor(int index);
GdiObject SystemColorBrush(int index);
// CreateSolidBrush, CreateDIBPatternBrushPt (a packed bitmap: header, colour table, pixels),
// CreateFontIndirectA (the 60-byte LOGFONTA), SelectObject (the previous object),
// DeleteObject.
GdiObject NewSolidBrush(ColorRef colour);
GdiObject NewPatternBrush(const void* packedBitmap, uint32_t usage);
GdiObject NewFont(const void* logFont);
GdiObject SelectInto(DeviceContext dc, GdiObject object);
bool DeleteGdiObject(GdiObject object);
// SetBkColor, SetTextColor, SetBkMode (each returns the previous value), SetBrushOrgEx,
// SetStretchBltMode.
ColorRef SetBackColour(DeviceContext dc, ColorRef colour);
ColorRef SetTextColour(DeviceContext dc, ColorRef colour);
int SetBackMode(DeviceContext dc, int mode);
bool SetBrushOrigin(DeviceContext dc, int x, int y);
int SetStretchMode(DeviceContext dc, int mode);
// FillRect with a brush; ExtTextOutA with ETO_OPAQUE and no text fills with the background
// colour; DrawTextA.
bool FillWithBrush(DeviceContext dc, const Rect* rect, GdiObject brush);
bool FillOpaque(DeviceContext dc, const Rect* rect);
int DrawTextIn(DeviceContext dc, const char* text, Rect* rect, uint32_t format);
// StretchDIBits from a packed bitmap's header (BITMAPINFO) and pixel rows.
int StretchBitmap(DeviceContext dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* pixels, const void* bitmapInfo, uint32_t usage, uint32_t rop);
// Double buffering: CreateCompatibleDC, CreateCompatibleBitmap, BitBlt, DeleteDC.
DeviceContext NewMemoryContext(DeviceContext dc);
GdiObject NewCompatibleBitmap(DeviceContext dc, int width, int height);
bool CopyBits(DeviceContext to, int x, int y, int width, int height, DeviceContext from, int fromX, int fromY,
              uint32_t rop);
bool DeleteMemoryContext(DeviceContext dc);
// Palettes: CreatePalette from a LOGPALETTE (version, count, entries), CreateHalftonePalette,
// SelectPalette, RealizePalette, GetSystemPaletteEntries.
GdiObject NewPalette(const void* logPalette);
GdiObject NewHalftonePalette(DeviceContext dc);
GdiObject SelectPaletteInto(DeviceContext dc, GdiObject palette, bool background);
uint32_t RealizePaletteOf(DeviceContext dc);
uint32_t SystemPaletteEntries(DeviceContext dc, uint32_t start, uint32_t count, void* entries);

}  // namespace plat
