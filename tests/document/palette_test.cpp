// clang-format off
// gtest before the toolkit: the X headers define macros (None) that gtest uses as names.
#include <gtest/gtest.h>
#include <FL/Fl.H>
// clang-format on

#include "document/drawing.h"

// Every one of the 256 palette entries must equal the toolkit's colour map packed as 0xRRGGBB00.
// The spot checks pin black, red and white, and show that color_rgb turns index 4 into blue but
// passes a packed RGB value through unchanged.
TEST(Palette, IsTheToolkitDefaultMap) {
  for (unsigned i = 0; i < 256; i++) {
    unsigned char r, g, b;
    Fl::get_color(static_cast<Fl_Color>(i), r, g, b);
    EXPECT_EQ(palette[i], (unsigned(r) << 24) | (g << 16) | (b << 8)) << "index " << i;
  }
  EXPECT_EQ(palette[0], 0u);
  EXPECT_EQ(palette[1], 0xFF000000u);
  EXPECT_EQ(palette[7], 0xFFFFFF00u);
  EXPECT_EQ(palette[56], 0u);
  EXPECT_EQ(palette[255], 0xFFFFFF00u);
  EXPECT_EQ(color_rgb(4), 0x0000FF00u);
  EXPECT_EQ(color_rgb(0x12345600), 0x12345600u);
}

TEST(Palette, DarkSchemeCounterparts) {
  // Each row pairs an input with the dark_color it should give; both sides can be palette indexes
  // or packed RGB values.
  const std::uint32_t table[][2] = {{0, 7},
                                    {3, 82},
                                    {4, 6},
                                    {6, 0x1040C000},
                                    {7, 0},
                                    {58, 207},
                                    {72, 5},
                                    {159, 100},
                                    {173, 113},
                                    {204, 192},
                                    {207, 58},
                                    {239, 0x0040B000},
                                    {247, 178},
                                    {0x7FFFBF00, 100},
                                    {0xBF91BF00, 192},
                                    {0xFFB67F00, 113},
                                    {0xFFFF0000, 82}};
  for (const auto &t : table) EXPECT_EQ(dark_color(t[0]), t[1]) << std::hex << t[0];
  // Indexes and RGB values that the dark scheme leaves unchanged.
  for (std::uint32_t unchanged : {1u, 2u, 5u, 56u, 82u, 255u, 0x12345600u, 0xFFFFFF00u})
    EXPECT_EQ(dark_color(unchanged), unchanged) << std::hex << unchanged;
}

TEST(Palette, LightenAndHsv) {
  EXPECT_EQ(lighten_color(7, 200), 0xFFFFFF00u);
  // Lightening black by zero gives index 56 rather than 0, and 56 itself gives 56 as well.
  EXPECT_EQ(lighten_color(0, 0), 56u);
  EXPECT_EQ(lighten_color(0x00000000u + 56, 0), 56u);
  EXPECT_EQ(lighten_color(1, 200), 0xFFC8C800u);
  // Each channel rises by the amount: 0x10 + 0x10 = 0x20, and so on. An amount of 300 clamps every
  // channel at 255.
  EXPECT_EQ(lighten_color(0x10203000, 0x10), 0x20304000u);
  EXPECT_EQ(lighten_color(0x10203000, 300), 0xFFFFFF00u);

  double h, s, v;
  // Index 1 (red) gives hue 0, saturation 1 and value 255, so value runs from 0 to 255.
  color_to_hsv(1, h, s, v);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(v, 255);
  color_to_hsv(0x3366CC00, h, s, v);
  std::uint8_t r, g, b;
  // Converting back must land within 1 of each original channel.
  hsv_to_rgb(h, s, v, r, g, b);
  EXPECT_NEAR(r, 0x33, 1);
  EXPECT_NEAR(g, 0x66, 1);
  EXPECT_NEAR(b, 0xCC, 1);
  hsv_to_rgb(2, 1, 200.9, r, g, b);  // green, truncated
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 0);
}
