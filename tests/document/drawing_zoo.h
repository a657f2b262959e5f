// The "zoo": one network holding every node kind and variant, every arc type and both compartment
// shapes, with the places where each shape's colour must show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Network;

namespace zoo {

constexpr int kWidth = 900;
constexpr int kHeight = 760;

// The zoo network at origin (0, 0); kinetic labels exist on its reactions (shown while
// show_kinetics is set).
std::unique_ptr<Network> build();

struct Probe {
  const char *what;
  int x, y;              // drawing units
  std::uint32_t colour;  // expected 0xRRGGBB00
};
// Places inside shapes whose colour every target must show, for the network build() answers after
// it was drawn once (the places of arc decorations depend on the laid-out geometry).
std::vector<Probe> probes(Network &net);

// Boxes of every label as laid out (x, y, w, h in drawing units), widened for the screen fonts:
// text is rasterised differently by each renderer, so the picture comparison leaves these out.
struct Box {
  float x, y, w, h;
};
std::vector<Box> text_boxes(Network &net);

}  // namespace zoo
