// The installer's main window: in background mode it covers the screen and paints the
// background (solid colour or gradient, the background picture, the product title with its
// shadow) and the wizard frame floats on it; in windowed mode it is a small captioned window
// whose client area the wizard frame fills.
#pragma once
#include <stdint.h>

#include "platform/drawing.h"
#include "package/format.h"
#include "platform/windows.h"
#include "wizard/packed_bitmap.h"

constexpr const char* kMainClassName = "VizodizClass";
constexpr uint16_t kMainIconId = 800;
// The wizard frame's template in windowed mode (a child that fills the main window).
constexpr uint16_t kTemplateWindowedFrame = 112;

// Registers the main window's class ("VizodizClass": redrawn when resized, icon 800, the
// arrow cursor, no background brush). False when registration fails.
bool RegisterMainClass(plat::InstanceHandle instance);

// True when the setup header asks for background mode.
bool BackgroundMode();

// Creates the main window and the wizard frame and shows the main window. False, with
// nothing left behind, when either cannot be created.
bool CreateMainWindow();

intptr_t VZ_WINAPI MainWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

// Paints the background mode's client area in answer to WM_PAINT: the fill, the background
// picture and the product title.
void PaintBackground(plat::WindowHandle window);

// The logical palette of an 8-bit picture (its colours; on an 8-bit palette display the
// system's twenty static colours at both ends); null for other pictures or on failure.
plat::GdiObject CreatePicturePalette(plat::DeviceContext dc, const PackedBitmap& bitmap);

// Fills a rectangle with one colour (the device context's background colour is changed).
void FillSolidRect(plat::DeviceContext dc, int32_t x, int32_t y, int32_t width, int32_t height,
                   plat::ColorRef colour);
