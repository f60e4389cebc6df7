/*
 * Lays out the wizard and the shapes drawn in it. The window code passes in sizes read from the
 * package and gets back rectangles, points and strokes. Every sum is done in 64 bits and then
 * saturated or cut to 0, so values that are too large or negative give empty or clamped rectangles
 * instead of overflowing. LimitedFrame clamps the button bar to the frame. SideWidth and
 * BannerHeight then clamp the other areas, so the four area rectangles cannot reach outside the
 * frame.
 */
#include "wizard/layout.h"

namespace {

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t Limit(int32_t v, int32_t low, int32_t high) {
  if (v > high) v = high;
  if (v < low) v = low;
  return v;
}

int32_t NonNegative(int64_t v) { return v < 0 ? 0 : Saturate(v); }

// Right and bottom are summed in 64 bits and then saturated. For example, x = INT32_MAX − 5 with
// width 10 gives right = INT32_MAX.
Rect RectFromExtent(int64_t x, int64_t y, int64_t width, int64_t height) {
  return Rect{Saturate(x), Saturate(y), Saturate(x + width), Saturate(y + height)};
}

// The wizard's sizes with everything negative taken as 0 and the button bar inside the frame.
struct Frame {
  int32_t width;
  int32_t height;
  int32_t bar;
};

// The bar is held between 0 and the frame's height. With height 300 and a bar of 400, the bar is
// 300 and covers the whole frame.
Frame LimitedFrame(const WizardSize& wizard) {
  Frame f;
  f.width = NonNegative(wizard.width);
  f.height = NonNegative(wizard.height);
  f.bar = Limit(wizard.button_bar_height, 0, f.height);
  return f;
}

int32_t SideWidth(const Frame& f, const PageSize& page) { return Limit(page.side_panel_width, 0, f.width); }
// The banner fits between the top and the button bar, so a negative or too-large height is cut to
// fit.
int32_t BannerHeight(const Frame& f, const PageSize& page) {
  return Limit(page.banner_height, 0, f.height - f.bar);
}

}  // namespace

Point CentredWindowOrigin(int32_t screen_width, int32_t screen_height, int32_t window_width,
                          int32_t window_height) {
  // For a 1024-wide screen and a 640-wide window, x is 192. A 1200-wide window gives −88, which
  // becomes 0.
  int64_t x = (static_cast<int64_t>(screen_width) - window_width) / 2;
  int64_t y = (static_cast<int64_t>(screen_height) - window_height) / 2;
  return Point{NonNegative(x), NonNegative(y)};
}

Point FrameOrigin(Point screen_centre, int32_t frame_width, int32_t frame_height, int32_t main_width,
                  int32_t main_height) {
  // With centre 512, a 600-wide frame gives x = 212. If the main window is 800 wide, max_x is 200,
  // so x becomes 200.
  int64_t x = static_cast<int64_t>(screen_centre.x) - frame_width / 2;
  int64_t y = static_cast<int64_t>(screen_centre.y) - frame_height / 2;
  int64_t max_x = static_cast<int64_t>(main_width) - frame_width;
  int64_t max_y = static_cast<int64_t>(main_height) - frame_height;
  if (x > max_x) x = max_x;
  if (y > max_y) y = max_y;
  return Point{NonNegative(x), NonNegative(y)};
}

Rect ButtonBarRect(const WizardSize& wizard) {
  Frame f = LimitedFrame(wizard);
  return Rect{0, f.height - f.bar, f.width, f.height};
}

Rect SidePanelRect(const WizardSize& wizard, const PageSize& page) {
  Frame f = LimitedFrame(wizard);
  return Rect{0, 0, SideWidth(f, page), f.height - f.bar};
}

Rect BannerRect(const WizardSize& wizard, const PageSize& page) {
  Frame f = LimitedFrame(wizard);
  return Rect{SideWidth(f, page), 0, f.width, BannerHeight(f, page)};
}

Rect PageAreaRect(const WizardSize& wizard, const PageSize& page) {
  Frame f = LimitedFrame(wizard);
  return Rect{SideWidth(f, page), BannerHeight(f, page), f.width, f.height - f.bar};
}

Rect ControlRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const WizardSize& wizard) {
  int64_t width;
  int64_t height;
  if (right == control::kFill) {
    Frame f = LimitedFrame(wizard);
    // A 500×360 wizard with a 40-pixel bar gives a control of 484×310.
    width = static_cast<int64_t>(f.width) - 16;
    height = static_cast<int64_t>(f.height) - f.bar - 10;
  } else {
    width = static_cast<int64_t>(right) - left;
    height = static_cast<int64_t>(bottom) - top;
  }
  // A negative width or height becomes 0, so the control keeps its corner and has no area.
  return RectFromExtent(left, top, NonNegative(width), NonNegative(height));
}

const char* ControlClassName(uint16_t control_type, bool rich_edit_version_2) {
  switch (control_type) {
    case 1:
      return "STATIC";
    case 2:
      return "EDIT";
    case 3:
    case 4:
    case 5:
    case 6:
      return "BUTTON";
    case 12:
      return "msctls_progress32";
    case 15:
      return rich_edit_version_2 ? "RichEdit20A" : "RICHEDIT";
    default:
      return nullptr;
  }
}

uint32_t PageButtonMask(uint32_t mask, bool previewing, int32_t page_position) {
  if (previewing) mask |= kButtonCancelAtOnce;
  // Position 0 drops Back even when the page's mask asks for it.
  if (page_position == 0) mask &= ~kButtonBack;
  return mask;
}

Rect MovedToTopOf(const Rect& control, const Rect& place) {
  return RectFromExtent(control.left, place.top, static_cast<int64_t>(control.right) - control.left,
                        static_cast<int64_t>(control.bottom) - control.top);
}

Rect StretchedDownTo(const Rect& control, const Rect& lowest) {
  // When the other control's bottom lies above this top, the height becomes 0 instead of negative.
  return Rect{control.left, control.top, control.right, lowest.bottom < control.top ? control.top : lowest.bottom};
}

Rect BannerPictureRect(uint32_t page_flags, const Rect& client, int32_t width, int32_t height) {
  int64_t w = NonNegative(width);
  int64_t h = NonNegative(height);
  int64_t margin = 0;
  // Worked example: client rows 0 to 60 and a picture 40 high give margin 10, so the picture sits
  // 10 from the top and 10 from its side edge. A picture taller than the client gives a negative
  // margin, hence a negative y, and an inset of 0.
  if (page_flags & page_flag::kBannerPictureCentred) margin = (static_cast<int64_t>(client.bottom) - h - client.top) / 2;
  int64_t inset = margin > 0 ? margin : 0;
  int64_t x = inset;
  // Right alignment: client.right 500, width 100 and inset 10 give x = 390.
  if (page_flags & page_flag::kBannerPictureRight) x = static_cast<int64_t>(client.right) - w - inset - client.left;
  return RectFromExtent(x, margin, w, h);
}

Rect SidePanelPictureRect(uint32_t page_flags, const Rect& client, int32_t width, int32_t height) {
  int64_t w = NonNegative(width);
  int64_t h = NonNegative(height);
  int64_t client_width = NonNegative(static_cast<int64_t>(client.right) - client.left);
  int64_t client_height = NonNegative(static_cast<int64_t>(client.bottom) - client.top);
  if (page_flags & page_flag::kSidePictureCentred) {
    // A picture larger than the panel gets a negative offset and overhangs equally on both sides.
    return RectFromExtent((client_width - w) / 2, (client_height - h) / 2, w, h);
  }
  // Only the rectangle is cut to the panel, so a sunken frame drawn from it follows the panel's
  // edges.
  return RectFromExtent(0, 0, w < client_width ? w : client_width, h < client_height ? h : client_height);
}

Rect BannerLineRect(const Rect& client) {
  return Rect{client.left, Saturate(static_cast<int64_t>(client.bottom) - 2), client.right, client.bottom};
}

Rect SidePanelLineRect(const Rect& client) {
  return Rect{Saturate(static_cast<int64_t>(client.right) - 2), client.top, client.right, client.bottom};
}

Rect ButtonBarLineRect(const Rect& client) {
  return Rect{client.left, client.top, client.right, Saturate(static_cast<int64_t>(client.top) + 2)};
}

LineColours EdgeColours(uint32_t area_colour, uint32_t system_shadow, uint32_t system_highlight) {
  if (area_colour == kDefaultColour) return LineColours{system_shadow, system_highlight};
  // Shifting right halves each channel, and the mask clears the bit that crossed into the next
  // channel. For example, 0x00FF0000 shifts to 0x007F8000 and masks to 0x007F0000.
  return LineColours{(area_colour >> 1) & 0x007F7F7Fu, 0x00FFFFFFu};
}

void SunkenFrameStrokes(const Rect& r, const LineColours& colours, Stroke strokes[4]) {
  int64_t width = static_cast<int64_t>(r.right) - r.left;
  int64_t height = static_cast<int64_t>(r.bottom) - r.top;
  if (width <= 0 || height <= 0) {
    // An empty or inverted rectangle gives four zero-size strokes at its corner; the first two are
    // dark and the last two light.
    for (int i = 0; i < 4; ++i) strokes[i] = Stroke{r.left, r.top, 0, 0, i < 2 ? colours.dark : colours.light};
    return;
  }
  int32_t w = Saturate(width);
  int32_t h = Saturate(height);
  // The dark top and left strokes are one pixel short, so the light ones take the far corners. A
  // 10×5 rectangle at 0,0 gives a top of 9×1, a left of 1×4, a bottom row at y 4 that is 10 wide,
  // and a right column at x 9 that is 5 high.
  strokes[0] = Stroke{r.left, r.top, w - 1, 1, colours.dark};
  strokes[1] = Stroke{r.left, r.top, 1, h - 1, colours.dark};
  strokes[2] = Stroke{r.left, r.bottom - 1, w, 1, colours.light};
  strokes[3] = Stroke{r.right - 1, r.top, 1, h, colours.light};
}

void EtchedLineStrokes(const Rect& line, const LineColours& colours, Stroke strokes[2]) {
  int32_t width = NonNegative(static_cast<int64_t>(line.right) - line.left);
  int32_t height = NonNegative(static_cast<int64_t>(line.bottom) - line.top);
  // Only a width of exactly 2 gives a vertical line. A line of zero height gives strokes of zero
  // height.
  if (width == 2) {
    strokes[0] = Stroke{line.left, line.top, 1, height, colours.dark};
    strokes[1] = Stroke{line.right - 1, line.top, 1, height, colours.light};
  } else {
    strokes[0] = Stroke{line.left, line.top, width, height > 0 ? 1 : 0, colours.dark};
    // On a line one row high both strokes fall on the same row, and the light one, drawn second,
    // covers the dark.
    strokes[1] = Stroke{line.left, Saturate(static_cast<int64_t>(line.bottom) - 1), width, height > 0 ? 1 : 0,
                        colours.light};
  }
}

uint32_t FreeSpaceMegabytes(uint32_t free_kilobytes) {
  // Rounds up: 1 KB and 1024 KB each give 1 MB, and 1025 KB gives 2.
  if (free_kilobytes == 0xFFFFFFFFu) return 0;
  return static_cast<uint32_t>((static_cast<uint64_t>(free_kilobytes) + 1023) / 1024);
}

uint64_t ClusterRoundedSize(uint32_t size, uint32_t cluster_kilobytes) {
  // The cluster size is in bytes, in 64 bits. A size of 5000 with 4 KB clusters becomes 8192.
  uint64_t cluster = static_cast<uint64_t>(cluster_kilobytes) * 1024;
  if (cluster == 0) return size;
  return (size + cluster - 1) / cluster * cluster;
}

uint32_t BytesToMegabytesRoundedUp(uint64_t bytes) {
  // 1048577 bytes give 2 MB. Very large counts are capped at 0xFFFFFFFF.
  uint64_t megabytes = bytes / 1048576 + (bytes % 1048576 != 0 ? 1 : 0);
  return megabytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(megabytes);
}
