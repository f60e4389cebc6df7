// The wizard frame and its four areas: the banner across the top, the side panel down the
// left edge, the page area with the current page's controls, and the button bar with Back,
// Next and Cancel. Their controls are created from the package's control records; rich-text
// controls are subclassed so that a text that needs no input is drawn as if enabled, and their
// link clicks are answered here.
#pragma once
#include <stdint.h>

#include "platform/drawing.h"
#include "platform/windows.h"
#include "wizard/layout.h"
#include "wizard/packed_bitmap.h"

// Dialog procedures of the frame and its three fixed areas.
intptr_t VZ_WINAPI FrameDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI BannerDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI SidePanelDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);
intptr_t VZ_WINAPI ButtonBarDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);
// The base procedure of every page: a page procedure passes WM_INITDIALOG here first, and
// every message it does not handle.
intptr_t VZ_WINAPI PageAreaDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam);

// Creates the controls of count control records (32 bytes each, checked by the loader) in
// parent. background and editBackground are the area's colours (0xFFFFFFFF: the system's);
// rich texts take them as their background. A record of a type without a class, or whose
// control cannot be created, is left out.
void CreateControls(plat::WindowHandle parent, uint32_t count, const uint8_t* records, uint32_t background,
                    uint32_t editBackground);

// Destroys every child window of window.
void DestroyChildren(plat::WindowHandle window);

// A page procedure returns this from WM_COMMAND to keep the wizard on the page: the button
// bar then does nothing further.
intptr_t VetoCommand(plat::WindowHandle window);

// The shared tail of the wizard's dialog procedures: rich-text selection changes (the
// selection of a non-selectable text is collapsed and hidden) and link clicks. Always 0.
intptr_t HandleRichTextNotify(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// What a click on a link opens: the link's stored target with its path variables expanded,
// or without one the link's own text; and the file type to fall back on (the target's last
// four characters when they begin with ".", else ".htm"). False when there is nothing to
// open. target holds capacity bytes (at least 2), fileType 5.
bool ResolveLinkClick(plat::WindowHandle control, const plat::CharRange& range, char* target, uint32_t capacity,
                      char fileType[5]);
// Opens a clicked link's target with the shell, or, when that fails, with the program registered
// for the file type.
void OpenLinkTarget(const char* target, const char* fileType);

// The rich-text subclass: the previous procedure is kept in the control's user data.
intptr_t VZ_WINAPI RichTextSubclassProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam);

// Draws a banner or side-panel picture at its own size at the rectangle's top-left corner
// (with a sunken frame inside the rectangle when frame is set) and an etched line, in the
// colours of the area (0xFFFFFFFF: the system's). picture and pictureRect may be null (no
// picture), lineRect too (no line).
void DrawPictureAndLines(plat::DeviceContext dc, const PackedBitmap* picture, const Rect* pictureRect,
                         const Rect* lineRect, uint32_t areaColour, bool frame);

// Sends WM_SETFONT (no redraw) with font to every child of window; nothing without either.
void SetFontOnChildren(plat::WindowHandle window, plat::GdiObject font);

// The current page type's page record, or null.
const uint8_t* CurrentPageRecord();
// The wizard's size from the setup header.
WizardSize CurrentWizardSize();
