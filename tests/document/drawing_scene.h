// A test drawing that uses every drawing primitive, in palette and RGB colours, with the places and
// colours where each shape must show.
#pragma once

#include <cstdint>
#include <vector>

namespace scene {

constexpr int kWidth = 240;
constexpr int kHeight = 200;

// Draws the scene on the current target; dark passes every colour through dark_color as the
// element drawing does.
void draw(bool dark);

struct Probe {
  const char *what;
  int x, y;              // drawing units
  std::uint32_t colour;  // expected 0xRRGGBB00
  bool screen_only;      // the primitive draws nothing in files
  bool unzoomed;         // screen clip or line given in window pixels: only checked at zoom 1
  bool text;             // some pixels of the box (x, y, 40, 24) show the colour
};
std::vector<Probe> probes(bool dark);

}  // namespace scene
