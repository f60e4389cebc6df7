/*
 * Checks the wizard's layout arithmetic: placing, stretching and tiling the background picture and
 * title, centring windows and the frame, splitting the frame into button bar, side panel, banner
 * and page area, control rectangles and classes, page buttons, banner and side panel pictures and
 * lines, edge colours and the strokes drawn from them, and the folder page's space figures. Each
 * function takes sizes and flags and returns rectangles or numbers, so no window is needed.
 * Halving truncates toward zero, and sizes that do not fit are clamped into the frame rather than
 * used as given.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

#include "unit/layout_rect.h"
#include "wizard/background_math.h"
#include "wizard/layout.h"

namespace {

// --- The background ---

TEST(LayoutBackground, PlacedPicture) {
  // An 800 × 600 area, so centring gives whole numbers: (800 − 200) / 2 = 300.
  const Rect client{0, 0, 800, 600};
  struct Case {
    uint32_t flags;
    int32_t width, height;
    Rect expected;
  } cases[] = {
      {0, 200, 100, {0, 0, 200, 100}},
      {display_flag::kCentrePictureHorizontally, 200, 100, {300, 0, 500, 100}},
      {display_flag::kCentrePictureHorizontally, 201, 100, {299, 0, 500, 100}},
      {display_flag::kRightAlignPicture, 200, 100, {600, 0, 800, 100}},
      {display_flag::kRightAlignPicture | display_flag::kCentrePictureHorizontally, 200, 100, {600, 0, 800, 100}},
      {display_flag::kCentrePictureVertically, 200, 100, {0, 250, 200, 350}},
      {display_flag::kBottomAlignPicture, 200, 100, {0, 500, 200, 600}},
      {display_flag::kBottomAlignPicture | display_flag::kCentrePictureVertically, 200, 100, {0, 500, 200, 600}},
      {display_flag::kCentrePictureHorizontally | display_flag::kCentrePictureVertically, 200, 100, {300, 250, 500, 350}},
      {display_flag::kRightAlignPicture | display_flag::kBottomAlignPicture, 200, 100, {600, 500, 800, 600}},
      // Larger than the screen: centred, it overhangs on both sides (halves toward zero).
      {display_flag::kCentrePictureHorizontally | display_flag::kCentrePictureVertically, 1001, 700, {-100, -50, 901, 650}},
      {display_flag::kRightAlignPicture | display_flag::kBottomAlignPicture, 1000, 700, {-200, -100, 800, 600}},
      {0, 1000, 700, {0, 0, 1000, 700}},
      // The stretch and tile flags do not move a placed picture.
      {display_flag::kStretchPicture | display_flag::kCentrePictureVertically, 200, 100, {0, 250, 200, 350}},
  };
  // Right and bottom alignment win over centring on their own axis, and the picture is never cut
  // to the area.
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.flags, client, c.width, c.height), c.expected)
        << std::hex << "flags 0x" << c.flags << std::dec << ", " << c.width << " x " << c.height;
  }
}

// Tiling beats stretching when both flags are set; alignment flags alone leave the picture placed.
TEST(LayoutBackground, TileWinsOverStretch) {
  const struct {
    uint32_t flags;
    PictureFill fill;
  } cases[] = {
      {0, PictureFill::kPlaced},
      {display_flag::kCentrePictureHorizontally | display_flag::kBottomAlignPicture, PictureFill::kPlaced},
      {display_flag::kStretchPicture, PictureFill::kStretched},
      {display_flag::kTilePicture, PictureFill::kTiled},
      {display_flag::kTilePicture | display_flag::kStretchPicture, PictureFill::kTiled},
  };
  for (auto& c : cases) EXPECT_EQ(BackgroundPictureFill(c.flags), c.fill) << std::hex << c.flags;
}

// Only a picture exactly the area's size is copied plainly; any other size, smaller or larger,
// calls for halftone stretching.
TEST(LayoutBackground, StretchOfAPictureOfTheAreasSizeIsAPlainCopy) {
  const Rect client{0, 0, 1024, 768};
  EXPECT_FALSE(StretchNeedsHalftone(client, 1024, 768));
  EXPECT_TRUE(StretchNeedsHalftone(client, 1024, 767));
  EXPECT_TRUE(StretchNeedsHalftone(client, 800, 768));
  EXPECT_TRUE(StretchNeedsHalftone(client, 2048, 1536));
}

// Columns and rows are the area divided by the tile size, rounded up: 800 / 256 gives 4 and 600 /
// 256 gives 3.
TEST(LayoutBackground, Tiles) {
  const Rect client{0, 0, 800, 600};
  struct Case {
    int32_t width, height, columns, rows;
  } cases[] = {
      {256, 256, 4, 3},    // the last column and row are cut off
      {400, 300, 2, 2},    // exactly
      {401, 301, 2, 2},
      {1000, 1000, 1, 1},  // larger than the area: one copy
      {1, 1, 800, 600},
      {0, 100, 0, 0},      // a picture without area would never advance
      {100, -5, 0, 0},
  };
  for (const Case& c : cases) {
    TileGrid grid = BackgroundTileGrid(client, c.width, c.height);
    EXPECT_EQ(grid.columns, c.columns) << c.width << " x " << c.height;
    EXPECT_EQ(grid.rows, c.rows) << c.width << " x " << c.height;
  }
  // An area without width needs no columns.
  EXPECT_EQ(BackgroundTileGrid(Rect{0, 0, 0, 600}, 10, 10).columns, 0);
  EXPECT_EQ(BackgroundTileRect(client, 256, 256, 0, 0), (Rect{0, 0, 256, 256}));
  // Tile rectangles are not clipped: column 3, row 2 of 256-pixel tiles ends at 1024 × 768, past
  // the 800 × 600 area.
  EXPECT_EQ(BackgroundTileRect(client, 256, 256, 3, 2), (Rect{768, 512, 1024, 768}));
}

// The title sits 10 pixels in from the top and left and 14 from the right and bottom; the shadow
// moves only its top-left corner 4 pixels further in.
TEST(LayoutBackground, TitleAndShadow) {
  EXPECT_EQ(TitleTextRect(1024, 768), (Rect{10, 10, 1010, 754}));
  EXPECT_EQ(TitleShadowRect(1024, 768), (Rect{14, 14, 1010, 754}));
}

// --- Windows on the screen ---

TEST(Layout, MainWindowCentredOnTheScreen) {
  struct Case {
    int32_t screen_width, screen_height, width, height;
    Point expected;
  } cases[] = {
      {1024, 768, 506, 386, {259, 191}},
      {1024, 768, 505, 385, {259, 191}},  // halves toward zero
      {1024, 768, 1100, 300, {0, 234}},   // does not fit across
      {640, 480, 700, 500, {0, 0}},
      {1024, 768, 1024, 768, {0, 0}},
  };
  // Each axis is centred on its own and clamped at 0 when the window is larger: 1100 wide gives x
  // 0 while y is still (768 − 300) / 2 = 234.
  for (const Case& c : cases) {
    Point p = CentredWindowOrigin(c.screen_width, c.screen_height, c.width, c.height);
    EXPECT_EQ(p.x, c.expected.x) << c.width << " x " << c.height;
    EXPECT_EQ(p.y, c.expected.y) << c.width << " x " << c.height;
  }
}

// The origin is the centre minus half the frame's size, clamped to no more than main size minus
// frame size and to no less than 0: a 506 × 386 frame in a 600 × 500 main window lands at 94, 114.
TEST(Layout, FrameCentredAndKeptInsideTheMainWindow) {
  struct Case {
    Point centre;
    int32_t width, height, main_width, main_height;
    Point expected;
  } cases[] = {
      {{512, 384}, 506, 386, 1024, 768, {259, 191}},
      {{512, 384}, 507, 387, 1024, 768, {259, 191}},
      {{512, 384}, 506, 386, 600, 500, {94, 114}},  // a smaller, bordered main window
      {{512, 384}, 506, 386, 400, 300, {0, 0}},     // larger than the main window
      {{100, 100}, 506, 386, 1024, 768, {0, 0}},    // the centre too close to the corner
  };
  for (const Case& c : cases) {
    Point p = FrameOrigin(c.centre, c.width, c.height, c.main_width, c.main_height);
    EXPECT_EQ(p.x, c.expected.x) << c.main_width << " x " << c.main_height;
    EXPECT_EQ(p.y, c.expected.y) << c.main_width << " x " << c.main_height;
  }
}

// --- The frame's areas ---

TEST(Layout, Areas) {
  // Page sizes are clamped to 0 and to the frame: the side width to the wizard's width, the banner
  // height to the bar's top; a bar taller than the wizard takes all of it, a negative bar is 0,
  // and a negative wizard size gives empty rectangles.
  struct Case {
    WizardSize wizard;
    PageSize page;
    Rect bar, side, banner, area;
  } cases[] = {
      {{500, 360, 46}, {164, 58}, {0, 314, 500, 360}, {0, 0, 164, 314}, {164, 0, 500, 58}, {164, 58, 500, 314}},
      {{500, 360, 46}, {0, 0}, {0, 314, 500, 360}, {0, 0, 0, 314}, {0, 0, 500, 0}, {0, 0, 500, 314}},
      {{500, 360, 0}, {0, 70}, {0, 360, 500, 360}, {0, 0, 0, 360}, {0, 0, 500, 70}, {0, 70, 500, 360}},
      // Sizes from the package that do not fit are kept inside the frame.
      {{500, 360, 46}, {900, 400}, {0, 314, 500, 360}, {0, 0, 500, 314}, {500, 0, 500, 314}, {500, 314, 500, 314}},
      {{500, 360, 46}, {-20, -5}, {0, 314, 500, 360}, {0, 0, 0, 314}, {0, 0, 500, 0}, {0, 0, 500, 314}},
      {{500, 360, 1000}, {164, 58}, {0, 0, 500, 360}, {0, 0, 164, 0}, {164, 0, 500, 0}, {164, 0, 500, 0}},
      {{500, 360, -46}, {0, 0}, {0, 360, 500, 360}, {0, 0, 0, 360}, {0, 0, 500, 0}, {0, 0, 500, 360}},
      {{-1, -1, 46}, {164, 58}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  // SCOPED_TRACE labels every failure in the loop with the sizes of its row.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wizard " << c.wizard.width << " x " << c.wizard.height << " bar "
                                    << c.wizard.button_bar_height << ", side " << c.page.side_panel_width
                                    << ", banner " << c.page.banner_height);
    // The bar is the bottom button_bar_height rows; the side panel runs down the left above it,
    // the banner across the top right of the panel, and the page area takes the rest.
    EXPECT_EQ(ButtonBarRect(c.wizard), c.bar);
    EXPECT_EQ(SidePanelRect(c.wizard, c.page), c.side);
    EXPECT_EQ(BannerRect(c.wizard, c.page), c.banner);
    EXPECT_EQ(PageAreaRect(c.wizard, c.page), c.area);
  }
}

// A control keeps its own rectangle unless it asks to fill: a right edge of 0xFFFF, or in the
// third row a bottom of 0, is replaced so that 8 + (500 − 16) = 492 and 8 + (360 − 46 − 10) = 312.
TEST(Layout, Controls) {
  const WizardSize wizard{500, 360, 46};
  constexpr int32_t kFill = 0xFFFF;  // a right edge that fills the page
  struct Case {
    int32_t left, top, right, bottom;
    Rect expected;
  } cases[] = {
      {10, 20, 110, 45, {10, 20, 110, 45}},
      // Fill: the wizard's width − 16 by its height − the button bar − 10, wherever it starts.
      {8, 8, kFill, kFill, {8, 8, 492, 312}},
      {100, 50, kFill, 0, {100, 50, 584, 354}},
      {10, 20, 5, 10, {10, 20, 10, 20}},  // edges the wrong way round: no size
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {INT32_MIN, INT32_MIN, -1, -1}},
  };
  // Edges the wrong way round collapse to the top-left corner, and an extent past INT32_MAX is
  // held there instead of wrapping: INT32_MIN + INT32_MAX is −1.
  for (const Case& c : cases) {
    EXPECT_EQ(ControlRect(c.left, c.top, c.right, c.bottom, wizard), c.expected)
        << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom;
  }
  // A 10 × 20 wizard leaves no room to fill, so the control gets no size instead of a negative
  // one.
  EXPECT_EQ(ControlRect(8, 8, kFill, kFill, WizardSize{10, 20, 46}), (Rect{8, 8, 8, 8}));
}

// Each control type maps to a window class name; the second argument picks the later rich-edit
// class for type 15, and unlisted types give null.
TEST(Layout, ControlClasses) {
  const struct {
    uint16_t type;
    const char* version_1;
    const char* version_2;
  } cases[] = {
      {1, "STATIC", "STATIC"},   {2, "EDIT", "EDIT"},       {3, "BUTTON", "BUTTON"},
      {6, "BUTTON", "BUTTON"},   {12, "msctls_progress32", "msctls_progress32"},
      {15, "RICHEDIT", "RichEdit20A"},
      {0, nullptr, nullptr},     {7, nullptr, nullptr},     {11, nullptr, nullptr},
      {13, nullptr, nullptr},    {14, nullptr, nullptr},    {16, nullptr, nullptr},
      {0xFFFF, nullptr, nullptr},
  };
  for (auto& c : cases) {
    const char* names[2] = {ControlClassName(c.type, false), ControlClassName(c.type, true)};
    const char* expected[2] = {c.version_1, c.version_2};
    for (int v = 0; v < 2; ++v) {
      // Null is compared as a pointer, and STREQ runs only after ASSERT_NE has ruled null out.
      if (!expected[v]) {
        EXPECT_EQ(names[v], nullptr) << c.type;
      } else {
        ASSERT_NE(names[v], nullptr) << c.type;
        EXPECT_STREQ(names[v], expected[v]) << c.type;
      }
    }
  }
}

// At position 0 the 0x1 button bit is cleared, previewing adds 0x100, and every other bit passes
// through unchanged.
TEST(Layout, PageButtons) {
  const struct {
    uint32_t mask;
    bool previewing;
    int32_t position;
    uint32_t expected;
  } cases[] = {
      {0x7, false, 1, 0x7},   {0x7, false, 0, 0x6},   {0x7, true, 3, 0x107},
      {0x7, true, 0, 0x106},  {0x4, false, 0, 0x4},   {0x102, false, 2, 0x102},
  };
  for (auto& c : cases) EXPECT_EQ(PageButtonMask(c.mask, c.previewing, c.position), c.expected) << c.mask;
}

TEST(Layout, FinishPageControls) {
  // The check box moves up to the button's place; the failure text grows down to 1002's bottom.
  EXPECT_EQ(MovedToTopOf(Rect{20, 200, 300, 217}, Rect{40, 150, 140, 173}), (Rect{20, 150, 300, 167}));
  // The box moves to the button's top even when it starts above it, keeping its own height of 17.
  EXPECT_EQ(MovedToTopOf(Rect{20, 100, 300, 117}, Rect{40, 150, 140, 173}), (Rect{20, 150, 300, 167}));
  // Only the bottom changes, to the lower control's bottom.
  EXPECT_EQ(StretchedDownTo(Rect{10, 20, 300, 60}, Rect{10, 200, 300, 240}), (Rect{10, 20, 300, 240}));
  // A lower control that ends above the text's top leaves it without height, not upside down.
  EXPECT_EQ(StretchedDownTo(Rect{10, 20, 300, 60}, Rect{0, 0, 5, 10}), (Rect{10, 20, 300, 20}));
}

// --- Pictures and lines in the banner and the side panel ---

TEST(Layout, BannerPicture) {
  // A 400 × 58 banner.
  const Rect client{0, 0, 400, 58};
  struct Case {
    uint32_t flags;
    int32_t width, height;
    Rect expected;
  } cases[] = {
      {0, 50, 40, {0, 0, 50, 40}},
      {page_flag::kBannerPictureCentred, 50, 40, {9, 9, 59, 49}},
      {page_flag::kBannerPictureRight, 50, 40, {350, 0, 400, 40}},
      {page_flag::kBannerPictureRight | page_flag::kBannerPictureCentred, 50, 40, {341, 9, 391, 49}},
      {page_flag::kBannerPictureCentred, 50, 57, {0, 0, 50, 57}},
      // Taller than the banner: a negative top and no side margin.
      {page_flag::kBannerPictureCentred, 50, 70, {0, -6, 50, 64}},
      {page_flag::kBannerPictureCentred | page_flag::kBannerPictureRight, 50, 70, {350, -6, 400, 64}},
      // Line and frame flags do not move the picture.
      {page_flag::kBannerLine | page_flag::kBannerPictureFramed, 50, 40, {0, 0, 50, 40}},
  };
  // Centring sets the top to (58 − height) / 2 and uses the same amount as the margin from the
  // left or right edge: 50 × 40 gives 9, and right plus centred gives 400 − 9 − 50 = 341; a
  // picture taller than the banner gets a negative top but a margin of 0.
  for (const Case& c : cases) {
    EXPECT_EQ(BannerPictureRect(c.flags, client, c.width, c.height), c.expected)
        << std::hex << "flags 0x" << c.flags << std::dec << ", " << c.width << " x " << c.height;
  }
}

// An uncentred picture sits at the top left and is cut to the panel; a centred one is never cut
// and may overhang: (164 − 200) / 2 = −18.
TEST(Layout, SidePanelPicture) {
  const Rect client{0, 0, 164, 314};
  struct Case {
    uint32_t flags;
    int32_t width, height;
    Rect expected;
  } cases[] = {
      {0, 164, 314, {0, 0, 164, 314}},
      {0, 100, 200, {0, 0, 100, 200}},
      {0, 200, 400, {0, 0, 164, 314}},  // cut to the panel, so a frame follows its edges
      {0, 200, 100, {0, 0, 164, 100}},
      {page_flag::kSidePictureCentred, 100, 200, {32, 57, 132, 257}},
      {page_flag::kSidePictureCentred, 200, 400, {-18, -43, 182, 357}},
      {page_flag::kSidePictureCentred, 101, 201, {31, 56, 132, 257}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SidePanelPictureRect(c.flags, client, c.width, c.height), c.expected)
        << std::hex << "flags 0x" << c.flags << std::dec << ", " << c.width << " x " << c.height;
  }
}

// The banner line takes the bottom two rows, the side panel line the right two columns, the button
// bar line the top two rows.
TEST(Layout, LineRects) {
  EXPECT_EQ(BannerLineRect(Rect{0, 0, 336, 58}), (Rect{0, 56, 336, 58}));
  EXPECT_EQ(SidePanelLineRect(Rect{0, 0, 164, 314}), (Rect{162, 0, 164, 314}));
  EXPECT_EQ(ButtonBarLineRect(Rect{0, 0, 500, 46}), (Rect{0, 0, 500, 2}));
}

// kDefaultColour selects the given shadow and highlight; any other colour gets a dark edge with
// each channel halved and a white light edge.
TEST(Layout, EdgeColours) {
  const uint32_t shadow = 0x00A0A0A0, highlight = 0x00F0F0F0;
  struct Case {
    uint32_t area, dark, light;
  } cases[] = {
      {kDefaultColour, shadow, highlight},
      {0x00806040, 0x00403020, 0x00FFFFFF},
      {0x00FFFFFF, 0x007F7F7F, 0x00FFFFFF},
      {0x00010305, 0x00000102, 0x00FFFFFF},  // each channel halved on its own, no carry into the next
      {0x00000000, 0x00000000, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    LineColours colours = EdgeColours(c.area, shadow, highlight);
    EXPECT_EQ(colours.dark, c.dark) << std::hex << c.area;
    EXPECT_EQ(colours.light, c.light) << std::hex << c.area;
  }
}

// Compares every field of one stroke so a failure names the field that differs.
void ExpectStroke(const Stroke& s, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  EXPECT_EQ(s.x, x);
  EXPECT_EQ(s.y, y);
  EXPECT_EQ(s.width, width);
  EXPECT_EQ(s.height, height);
  EXPECT_EQ(s.colour, colour);
}

// The dark top and left strokes stop one pixel short of the far corner, which the light bottom and
// right strokes cover in full: 60 − 10 − 1 = 49 wide on top, 50 along the bottom.
TEST(Layout, SunkenFrame) {
  const LineColours colours{1, 2};
  Stroke s[4];
  SunkenFrameStrokes(Rect{10, 20, 60, 60}, colours, s);
  ExpectStroke(s[0], 10, 20, 49, 1, 1);  // top, dark
  ExpectStroke(s[1], 10, 20, 1, 39, 1);  // left, dark
  ExpectStroke(s[2], 10, 59, 50, 1, 2);  // bottom, light
  ExpectStroke(s[3], 59, 20, 1, 40, 2);  // right, light

  // A picture without area gets no frame, not lines of negative length.
  for (const Rect& empty : {Rect{10, 20, 10, 60}, Rect{10, 20, 60, 20}, Rect{10, 20, 0, 0}}) {
    // Every stroke of an empty rectangle must have zero width and height.
    SunkenFrameStrokes(empty, colours, s);
    for (const Stroke& stroke : s) {
      EXPECT_EQ(stroke.width, 0) << empty;
      EXPECT_EQ(stroke.height, 0) << empty;
    }
  }
}

// An etched line is two one-pixel strokes, dark then light, running along the rectangle's longer
// side.
TEST(Layout, EtchedLines) {
  const LineColours colours{1, 2};
  Stroke s[2];
  EtchedLineStrokes(SidePanelLineRect(Rect{0, 0, 164, 314}), colours, s);
  ExpectStroke(s[0], 162, 0, 1, 314, 1);
  ExpectStroke(s[1], 163, 0, 1, 314, 2);

  EtchedLineStrokes(BannerLineRect(Rect{0, 0, 336, 58}), colours, s);
  ExpectStroke(s[0], 0, 56, 336, 1, 1);
  ExpectStroke(s[1], 0, 57, 336, 1, 2);

  EtchedLineStrokes(ButtonBarLineRect(Rect{0, 0, 500, 46}), colours, s);
  ExpectStroke(s[0], 0, 0, 500, 1, 1);
  ExpectStroke(s[1], 0, 1, 500, 1, 2);

  // A side panel two pixels wide has a line as tall as the panel, not across it.
  EtchedLineStrokes(Rect{0, 0, 2, 2}, colours, s);
  ExpectStroke(s[0], 0, 0, 1, 2, 1);
  ExpectStroke(s[1], 1, 0, 1, 2, 2);
}

// --- The folder page's space figures ---

TEST(Layout, FreeSpaceMegabytes) {
  // Values are divided by 1024 and rounded up, so 1025 gives 2; all ones gives 0, and one below it
  // gives 4194304 without the rounding wrapping around.
  const uint32_t cases[][2] = {
      {0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {0xFFFFFFFFu, 0},
      {0xFFFFFFFEu, 4194304},  // "4 TB or more": adding 1023 must not wrap around
      {0xFFFFFC00u, 4194303},
  };
  for (auto& c : cases) EXPECT_EQ(FreeSpaceMegabytes(c[0]), c[1]) << c[0];
}

// ClusterRoundedSize rounds a byte size up to whole clusters of cluster_kilobytes × 1024 bytes in
// 64 bits, so 0xFFFFFFFF with 4-kilobyte clusters becomes 2^32, and a cluster size of 0 leaves the
// size unchanged.
TEST(Layout, SpaceNeeded) {
  struct Case {
    uint32_t size, cluster_kilobytes;
    uint64_t expected;
  } cases[] = {
      {0, 4, 0},       {1, 4, 4096},        {4096, 4, 4096}, {4097, 4, 8192},
      {5, 0, 5},       {1000, 1, 1024},     {0xFFFFFFFFu, 4, 0x100000000ull},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFull * 1024},
  };
  for (const Case& c : cases) EXPECT_EQ(ClusterRoundedSize(c.size, c.cluster_kilobytes), c.expected) << c.size;

  // Bytes become megabytes rounded up and held at 0xFFFFFFFF: 1048577 gives 2, and all ones gives
  // 0xFFFFFFFF rather than 2^44.
  const uint64_t megabytes[][2] = {
      {0, 0}, {1, 1}, {1048576, 1}, {1048577, 2}, {0x100000000ull, 4096}, {~0ull, 0xFFFFFFFFu},
  };
  for (auto& c : megabytes) EXPECT_EQ(BytesToMegabytesRoundedUp(c[0]), c[1]) << c[0];
}

}  // namespace
