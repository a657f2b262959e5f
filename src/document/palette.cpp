// The colour map and the colour functions of the drawing layer.
#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/gl.h>

#include <algorithm>
#include <array>

#include "document/drawing.h"

namespace {

// Builds the 256-entry map at compile time. Each entry is a colour packed as 0xRRGGBB00, with the
// low byte always zero.
constexpr std::array<std::uint32_t, 256> make_palette() {
  // 0-31: the named and system colours of the toolkit's default map; 32-55: its grey ramp;
  // 56-255: its colour cube of 5 blue x 5 red x 8 green levels.
  constexpr std::uint32_t kFirst[32] = {
      0x00000000, 0xff000000, 0x00ff0000, 0xffff0000, 0x0000ff00, 0xff00ff00, 0x00ffff00, 0xffffff00,
      0x55555500, 0xc6717100, 0x71c67100, 0x8e8e3800, 0x7171c600, 0x8e388e00, 0x388e8e00, 0x00008000,
      0xa8a89800, 0xe8e8d800, 0x68685800, 0x98a8a800, 0xd8e8e800, 0x58686800, 0x9c9ca800, 0xdcdce800,
      0x5c5c6800, 0x9ca89c00, 0xdce8dc00, 0x5c685c00, 0x90909000, 0xc0c0c000, 0x50505000, 0xa0a0a000};
  constexpr std::uint8_t kGrey[24] = {0x00, 0x0d, 0x1a, 0x26, 0x31, 0x3d, 0x48, 0x55, 0x5f, 0x6a, 0x75, 0x80,
                                      0x8a, 0x95, 0xa0, 0xaa, 0xb5, 0xc0, 0xcb, 0xd5, 0xe0, 0xea, 0xf5, 0xff};
  constexpr std::uint8_t kRedBlue[5] = {0x00, 0x3f, 0x7f, 0xbf, 0xff};
  constexpr std::uint8_t kGreen[8] = {0x00, 0x24, 0x48, 0x6d, 0x91, 0xb6, 0xda, 0xff};
  std::array<std::uint32_t, 256> p{};
  for (int i = 0; i < 32; i++) p[i] = kFirst[i];
  // Copies each grey byte into the red, green and blue bytes: kGrey[11] = 0x80 gives 0x80808000.
  for (int i = 0; i < 24; i++) p[32 + i] = (kGrey[i] * 0x010101u) << 8;
  for (int i = 56; i < 256; i++) {
    int k = i - 56;
    // With k = i - 56, green changes fastest, then red, then blue. i = 255 gives k = 199, so blue
    // kRedBlue[4], red kRedBlue[4] and green kGreen[7], which is 0xffffff00.
    std::uint32_t b = kRedBlue[k / 40], r = kRedBlue[(k / 8) % 5], g = kGreen[k % 8];
    p[i] = (r << 24) | (g << 16) | (b << 8);
  }
  return p;
}

// Each entry maps one colour to another for dark_color. Either side may be a map index below 256
// or a packed colour.
struct DarkPair {
  std::uint32_t light, dark;
};
constexpr DarkPair kDark[] = {
    {0, 7},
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
    {0xFFFF0000, 82},
};

}  // namespace

const std::array<std::uint32_t, 256> palette = make_palette();

// A value below 256 is read as a map index, and anything else as a packed colour. Index 32 gives
// 0, and 0x12345600 comes back unchanged.
std::uint32_t color_rgb(std::uint32_t colour) { return colour < 256 ? palette[colour] : colour; }

void gl_color_alpha(std::uint32_t rgb, std::uint8_t alpha) {
  // Sets nothing while an SVG or PDF device is the target.
  if (svg_device || pdf_device) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(static_cast<GLubyte>(rgb >> 24), static_cast<GLubyte>(rgb >> 16), static_cast<GLubyte>(rgb >> 8),
             alpha);
}

std::uint32_t lighten_color(std::uint32_t colour, int amount) {
  unsigned char r, g, b;
  Fl::get_color(static_cast<Fl_Color>(colour), r, g, b);
  // c is promoted to int before the addition, so 250 + 20 clamps to 255 and 10 - 20 clamps to 0.
  auto up = [amount](unsigned char c) { return static_cast<std::uint32_t>(std::clamp(c + amount, 0, 255)); };
  std::uint32_t R = up(r), G = up(g), B = up(b);
  // Packed black would be 0, which color_rgb reads as map index 0. Index 56 is returned instead,
  // because the loop makes the cube's first entry black.
  if (R == 0 && G == 0 && B == 0) return 56;
  return (R << 24) | (G << 16) | (B << 8);
}

void color_to_hsv(std::uint32_t colour, double &h, double &s, double &v) {
  unsigned char r, g, b;
  Fl::get_color(static_cast<Fl_Color>(colour), r, g, b);
  Fl_Color_Chooser::rgb2hsv(r, g, b, h, s, v);
}

void hsv_to_rgb(double h, double s, double v, std::uint8_t &r, std::uint8_t &g, std::uint8_t &b) {
  double R, G, B;
  Fl_Color_Chooser::hsv2rgb(h, s, v, R, G, B);
  auto byte = [](double c) { return static_cast<std::uint8_t>(std::clamp(c, 0.0, 255.0)); };
  r = byte(R);
  g = byte(G);
  b = byte(B);
}

// Returns the dark value of the first pair whose light value equals colour exactly, or colour
// itself when none does. A map index and the packed colour at that index are not treated as equal.
std::uint32_t dark_color(const std::uint32_t &colour) {
  for (const DarkPair &p : kDark)
    if (p.light == colour) return p.dark;
  return colour;
}
