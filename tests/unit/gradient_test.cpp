#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "unit/layout_rect.h"
#include "wizard/background_math.h"

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(Gradient, RowColour) {
  struct Case {
    uint32_t top, bottom;
    int32_t y, height;
    uint32_t expected;
  } cases[] = {
      {Rgb(0, 128, 255), Rgb(255, 255, 255), 0, 600, Rgb(0, 128, 255)},
      {Rgb(0, 128, 255), Rgb(255, 255, 255), 300, 600, Rgb(63, 159, 255)},
      {Rgb(0, 128, 255), Rgb(255, 255, 255), 600, 600, Rgb(255, 255, 255)},
      {Rgb(0, 128, 255), Rgb(255, 255, 255), 599, 600, Rgb(254, 254, 255)},
      // Slow at the top: a tenth of the way down is a hundredth of the way in colour.
      {Rgb(0, 0, 0), Rgb(200, 100, 0), 60, 600, Rgb(2, 1, 0)},
      // Falling channels round toward zero: 255 - 63.75 gives 192, not 191.
      {Rgb(255, 255, 255), Rgb(0, 0, 0), 1, 2, Rgb(192, 192, 192)},
      {Rgb(10, 20, 30), Rgb(10, 20, 30), 123, 600, Rgb(10, 20, 30)},
      // Rows outside the area take the nearest end instead of running past it.
      {Rgb(0, 128, 255), Rgb(255, 255, 255), 700, 600, Rgb(255, 255, 255)},
      {Rgb(0, 128, 255), Rgb(255, 255, 255), -5, 600, Rgb(0, 128, 255)},
      // No height, no gradient (and no division by zero).
      {Rgb(1, 2, 3), Rgb(255, 255, 255), 0, 0, Rgb(1, 2, 3)},
      {Rgb(1, 2, 3), Rgb(255, 255, 255), 4, -10, Rgb(1, 2, 3)},
      // A tall screen: 9999² × 255 does not fit in 32 bits.
      {Rgb(0, 0, 0), Rgb(255, 255, 255), 9999, 10000, Rgb(254, 254, 254)},
      {Rgb(255, 0, 0), Rgb(0, 0, 255), 5000, 10000, Rgb(192, 0, 63)},
      // Only the colour bytes count.
      {0xFF000000u | Rgb(0, 128, 255), 0xFF000000u | Rgb(255, 255, 255), 300, 600, Rgb(63, 159, 255)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradientRowColour(c.top, c.bottom, c.y, c.height), c.expected)
        << std::hex << c.top << " " << c.bottom << std::dec << " row " << c.y << " of " << c.height;
  }
}

TEST(Gradient, BandCount) {
  const int32_t cases[][2] = {{0, 0}, {-8, 0}, {1, 1}, {8, 1}, {9, 2}, {600, 75}, {601, 76}};
  for (auto& c : cases) EXPECT_EQ(GradientBandCount(c[0]), c[1]) << c[0];
  EXPECT_EQ(GradientBandRect(0, 800), (Rect{0, 0, 800, 8}));
  EXPECT_EQ(GradientBandRect(74, 800), (Rect{0, 592, 800, 600}));
}

TEST(Gradient, BandColoursAreEightRowsApartAndStopAtTheBottom) {
  uint32_t colours[8];
  GradientBandColours(Rgb(0, 0, 0), Rgb(255, 255, 255), 8, 20, colours);
  // Rows 8, 16, then 20 (the height) for the rest.
  const uint32_t expected[8] = {Rgb(40, 40, 40),    Rgb(163, 163, 163), Rgb(255, 255, 255), Rgb(255, 255, 255),
                                Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255)};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(colours[i], expected[i]) << i;

  GradientBandColours(Rgb(0, 128, 255), Rgb(255, 255, 255), 0, 600, colours);
  EXPECT_EQ(colours[0], Rgb(0, 128, 255));
  EXPECT_EQ(colours[7], GradientRowColour(Rgb(0, 128, 255), Rgb(255, 255, 255), 56, 600));
}

TEST(Gradient, DitherBitmap) {
  // Colour i has red i, green 0x10 + i and blue 0x20 + i, so every byte tells its colour.
  uint32_t colours[8];
  for (uint32_t i = 0; i < 8; ++i) colours[i] = Rgb(i, 0x10 + i, 0x20 + i);
  uint8_t bitmap[kDitherBitmapSize];
  memset(bitmap, 0xCC, sizeof bitmap);
  BuildDitherBitmap(colours, bitmap);

  const uint8_t header[40] = {40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                              192, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kDitherBitmapSize, 232u);
  EXPECT_EQ(memcmp(bitmap, header, 40), 0);

  // The pattern, memory row by memory row (the first row is the bottom one on screen).
  const int pattern[8][8] = {
      {0, 3, 1, 4, 2, 5, 3, 6}, {7, 4, 6, 3, 5, 2, 4, 1}, {2, 5, 3, 6, 4, 7, 5, 0}, {1, 6, 0, 5, 7, 4, 6, 3},
      {4, 7, 5, 0, 6, 1, 7, 2}, {3, 0, 2, 7, 1, 6, 0, 5}, {6, 1, 7, 2, 0, 3, 1, 4}, {5, 2, 4, 1, 3, 0, 2, 7},
  };
  for (int r = 0; r < 8; ++r) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = bitmap + 40 + r * 24 + x * 3;
      int n = pattern[r][x];
      EXPECT_EQ(p[0], 0x20 + n) << "blue at row " << r << " column " << x;
      EXPECT_EQ(p[1], 0x10 + n) << "green at row " << r << " column " << x;
      EXPECT_EQ(p[2], n) << "red at row " << r << " column " << x;
    }
  }
}

}  // namespace
