// Geometry of the wizard: where the main window and the wizard frame go on the screen, the
// frame's four areas (banner, side panel, page area, button bar), the controls of a control
// record, the banner and side-panel pictures with their sunken frames and etched lines, and
// the folder page's space figures. Plain arithmetic over plain values; the window code
// calls it.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "platform/windows.h"

// Rectangles and points are the windowing interface's own, so that its results and these
// functions' go back and forth as they are. A rectangle's right and bottom lie just outside.
using Rect = plat::Rect;
using Point = plat::Point;

inline int32_t RectWidth(const Rect& r) { return r.right - r.left; }
inline int32_t RectHeight(const Rect& r) { return r.bottom - r.top; }

// Windowed mode: the top-left corner of the main window centred on the screen; an axis on
// which the window does not fit starts at 0.
Point CentredWindowOrigin(int32_t screen_width, int32_t screen_height, int32_t window_width,
                          int32_t window_height);

// Background mode: the top-left corner of the wizard frame (outer size frame_width ×
// frame_height) centred on the screen centre, then kept inside the main window (outer size
// main_width × main_height); a frame larger than the main window starts at 0.
Point FrameOrigin(Point screen_centre, int32_t frame_width, int32_t frame_height, int32_t main_width,
                  int32_t main_height);

// The sizes the frame's areas are laid out from. Values from the package are limited so
// that no area has a negative size or reaches outside the frame: the button bar is at most
// the wizard's height, the side panel at most its width, the banner at most the height above
// the button bar.
struct WizardSize {
  int32_t width;
  int32_t height;
  int32_t button_bar_height;
};
struct PageSize {
  int32_t side_panel_width;  // 0: no side panel
  int32_t banner_height;     // 0: no banner
};

// The button bar: along the bottom of the frame, across its whole width.
Rect ButtonBarRect(const WizardSize& wizard);
// The side panel: down the left edge, from the top to the button bar (empty without one).
Rect SidePanelRect(const WizardSize& wizard, const PageSize& page);
// The banner: along the top, right of the side panel (empty without one).
Rect BannerRect(const WizardSize& wizard, const PageSize& page);
// The page area: right of the side panel, below the banner, above the button bar.
Rect PageAreaRect(const WizardSize& wizard, const PageSize& page);

// A control record's right edge of control::kFill fills the page: the control then gets the
// wizard's width − 16 by its height − the button bar − 10, at its own left and top.
// Where a control record puts its control; a right or bottom edge before the left or top
// edge gives no width or height.
Rect ControlRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const WizardSize& wizard);

// The window class of a control record's type: 1 a label, 2 an edit box, 3 to 6 buttons
// (push button, check box, radio button, group box), 12 a progress bar, 15 a rich text, in
// the class of the rich-text library that was loaded. Null for every other type: such a
// record creates nothing.
const char* ControlClassName(uint16_t control_type, bool rich_edit_version_2);

// The buttons a page enables, from the mask its set-up asks for: the first page of the order
// has no Back (0x1), and while a single page is previewed Cancel ends it at once (0x100).
constexpr uint32_t kButtonBack = 0x1;
constexpr uint32_t kButtonNext = 0x2;
constexpr uint32_t kButtonCancel = 0x4;
constexpr uint32_t kButtonCancelAtOnce = 0x100;
uint32_t PageButtonMask(uint32_t mask, bool previewing, int32_t page_position);

// The finish page's check box taking the place of the hidden button above it: its top edge
// moves to the button's, its left edge and size stay.
Rect MovedToTopOf(const Rect& control, const Rect& place);
// A text stretched down to the bottom edge of another control, its left, top and width kept.
Rect StretchedDownTo(const Rect& control, const Rect& lowest);

// The banner picture (w × h) in the banner's client rectangle: at the left edge, or with
// page_flag::kBannerPictureRight at the right edge; with page_flag::kBannerPictureCentred it is
// centred vertically and kept as far from its side edge as from the top (no such margin when the
// picture is taller than the banner, which then overhangs top and bottom equally).
Rect BannerPictureRect(uint32_t page_flags, const Rect& client, int32_t width, int32_t height);
// The side-panel picture: at the top-left corner, the rectangle cut to the panel (the picture
// itself is drawn at full size from its corner and clipped; its sunken frame follows the
// panel's edges), or with page_flag::kSidePictureCentred at its full size centred in the panel.
Rect SidePanelPictureRect(uint32_t page_flags, const Rect& client, int32_t width, int32_t height);

// Etched lines, two pixels wide: the banner's bottom two rows, the side panel's rightmost
// two columns, the button bar's top two rows.
Rect BannerLineRect(const Rect& client);
Rect SidePanelLineRect(const Rect& client);
Rect ButtonBarLineRect(const Rect& client);

// The two colours of etched lines and sunken frames. An area colour of −1 (the system's
// default) takes the system's shadow and highlight colours; any other gives that colour at
// half brightness and white.
constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;
struct LineColours {
  uint32_t dark;
  uint32_t light;
};
LineColours EdgeColours(uint32_t area_colour, uint32_t system_shadow, uint32_t system_highlight);

// One solid rectangle of an etched line or sunken frame, as x, y, width and height.
struct Stroke {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  uint32_t colour;
};
// A sunken frame one pixel wide inside the rectangle: dark along the top and left, light
// along the bottom and right. A rectangle without area gives strokes without area.
void SunkenFrameStrokes(const Rect& r, const LineColours& colours, Stroke strokes[4]);
// An etched line: vertical when the rectangle is two pixels wide (dark left column, light
// right column), otherwise horizontal (dark top row, light bottom row).
void EtchedLineStrokes(const Rect& line, const LineColours& colours, Stroke strokes[2]);

// The folder page's space figures, in megabytes rounded up. Free space comes in kilobytes;
// 0xFFFFFFFF (not known) counts as 0.
uint32_t FreeSpaceMegabytes(uint32_t free_kilobytes);
// A file's size rounded up to whole clusters of cluster_kilobytes (a cluster size of 0
// leaves the size as it is).
uint64_t ClusterRoundedSize(uint32_t size, uint32_t cluster_kilobytes);
uint32_t BytesToMegabytesRoundedUp(uint64_t bytes);
