// Painting on the simulated machine: nothing is drawn; the calls hand out handles, keep
// counts, and answer as a 32-bit display without a palette would.
#include <cstring>

#include "platform/drawing.h"
#include "platform/sim/window_manager.h"

namespace plat {

namespace {

// Every counter lives in the window manager's drawing record, so all counts start over whenever
// Windows() rebuilds the manager for a new machine.
sim::DrawingCounts& Counts() { return sim::Windows().drawing; }

// Handles come from the same counter as the other drawing objects and go up in steps of four, so
// none repeats until the manager is rebuilt; e.g. if nextGdiHandle is 0x100, the caller gets 0x104
// and objectsCreated goes up by one.
void* NewHandle() {
  sim::Windows().nextGdiHandle += 4;
  ++Counts().objectsCreated;
  return reinterpret_cast<void*>(sim::Windows().nextGdiHandle);
}

// The stock object a fresh device context holds, handed back by the first selection.
void* const kStockObject = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A0000));

}  // namespace

DeviceContext BeginPainting(WindowHandle window, PaintInfo* info) {
  sim::SimWindow* w = sim::FindWindow(window);
  // The info is zeroed before the lookup, so an unknown window leaves it empty and gets a null
  // context back.
  memset(info, 0, sizeof *info);
  if (!w) return nullptr;
  // Clearing the flag here stops TakeMessage from making another paint message for this window.
  w->dirty = false;
  ++Counts().paints;
  ClientRect(window, &info->paint);
  info->erase = true;
  // The context is built from the window handle's low 24 bits, so no handle is counted as created;
  // e.g. window 0x10008 gives 0xDC010008.
  info->dc = reinterpret_cast<DeviceContext>(0xDC000000u + (reinterpret_cast<uintptr_t>(window) & 0xFFFFFF));
  return info->dc;
}

void EndPainting(WindowHandle, const PaintInfo*) {}

// Any index not listed, the raster capabilities included, answers 0.
int DeviceCaps(DeviceContext, int index) {
  switch (index) {
    case kBitsPixel: return 32;
    case kPlanes: return 1;
    case kRasterCaps: return 0;
    default: return 0;
  }
}

ColorRef SystemColor(int index) {
  switch (index) {
    case kColorWindow: return 0x00FFFFFF;
    case kColorBtnFace: return 0x00F0F0F0;
    case kColorBtnShadow: return 0x00A0A0A0;
    case kColorBtnHighlight: return 0x00FFFFFF;
    default: return 0;
  }
}

// No handle is created or counted; the value is 0x5B0000 plus the index, e.g. index 5 gives
// 0x5B0005. DeleteGdiObject would still accept it and count a deletion.
GdiObject SystemColorBrush(int index) { return reinterpret_cast<GdiObject>(static_cast<uintptr_t>(0x5B0000 + index)); }
GdiObject NewSolidBrush(ColorRef) { return NewHandle(); }
GdiObject NewPatternBrush(const void* packedBitmap, uint32_t) { return packedBitmap ? NewHandle() : nullptr; }
GdiObject NewFont(const void* logFont) { return logFont ? NewHandle() : nullptr; }
// A successful selection always hands back the stock object, whatever was selected before.
GdiObject SelectInto(DeviceContext dc, GdiObject object) { return dc && object ? kStockObject : nullptr; }

// Only null and the stock object are refused; any other value, even one NewHandle never gave out,
// counts as deleted.
bool DeleteGdiObject(GdiObject object) {
  if (!object || object == kStockObject) return false;
  ++Counts().objectsDeleted;
  return true;
}

// Each setter ignores its arguments and returns a fixed previous value.
ColorRef SetBackColour(DeviceContext, ColorRef) { return 0x00FFFFFF; }
ColorRef SetTextColour(DeviceContext, ColorRef) { return 0; }
int SetBackMode(DeviceContext, int) { return kOpaque; }
bool SetBrushOrigin(DeviceContext dc, int, int) { return dc != nullptr; }
int SetStretchMode(DeviceContext, int) { return 1; }

bool FillWithBrush(DeviceContext dc, const Rect*, GdiObject brush) {
  if (!dc || !brush) return false;
  ++Counts().fills;
  return true;
}

bool FillOpaque(DeviceContext dc, const Rect*) {
  if (!dc) return false;
  ++Counts().fills;
  return true;
}

int DrawTextIn(DeviceContext dc, const char* text, Rect*, uint32_t) {
  if (!dc || !text) return 0;
  ++Counts().texts;
  // Answers 16 as the drawn height, whatever the text or rectangle.
  return 16;
}

int StretchBitmap(DeviceContext dc, int, int, int, int, int, int, int, int srcHeight, const void* pixels,
                  const void* bitmapInfo, uint32_t, uint32_t) {
  if (!dc || !pixels || !bitmapInfo) return 0;
  ++Counts().pictures;
  // Reports the whole source height as drawn.
  return srcHeight;
}

DeviceContext NewMemoryContext(DeviceContext dc) { return dc ? NewHandle() : nullptr; }
GdiObject NewCompatibleBitmap(DeviceContext dc, int width, int height) {
  return dc && width > 0 && height > 0 ? NewHandle() : nullptr;
}
bool CopyBits(DeviceContext to, int, int, int, int, DeviceContext from, int, int, uint32_t) { return to && from; }
// Memory contexts share the object counters, so deleting one raises objectsDeleted.
bool DeleteMemoryContext(DeviceContext dc) { return DeleteGdiObject(dc); }

GdiObject NewPalette(const void* logPalette) { return logPalette ? NewHandle() : nullptr; }
GdiObject NewHalftonePalette(DeviceContext dc) { return dc ? NewHandle() : nullptr; }
GdiObject SelectPaletteInto(DeviceContext dc, GdiObject palette, bool) { return dc && palette ? kStockObject : nullptr; }
uint32_t RealizePaletteOf(DeviceContext) { return 0; }
uint32_t SystemPaletteEntries(DeviceContext, uint32_t, uint32_t, void*) { return 0; }

}  // namespace plat
