// Reading back what the curve view draws, and where the scene's points land on the screen, worked
// out here from the view's parameters rather than taken from the widget's own drawing code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/harness.h"
#include "viewer/curve_widget.h"
#include "viewer/viewer.h"

namespace viewer_test {

// Builds the viewer window on the data and shows it (null without a display).
std::unique_ptr<ViewerWindow> show_viewer(CurveData &data, bool reverse = false);

// One full drawing of the view, read from its back buffer: what the view draws, whatever other
// windows of the display cover.
gui::Image read_view(CurveWidget &view);

// Screen position (x right, y down from the top row) of a point of the 3-D scene.
struct ScreenPoint {
  double x, y;
  bool in_front;  // in front of the camera
};

struct Scene {
  int W, H;
  float A, B, L, xstep, D, X;
  explicit Scene(CurveWidget &view);
  ScreenPoint project(const CurveWidget &view, double x, double y, double z) const;
  // Scene position of point i of a curve at count v, depth z.
  ScreenPoint curve_point(const CurveWidget &view, double i, double v, double z) const {
    return project(view, L + i * xstep, A - v * view.scale(), z);
  }
};

// True when a pixel within radius of (x, y) is within tolerance of the colour on every channel.
bool colour_near(const gui::Image &image, double x, double y, std::vector<int> rgb, int radius = 2,
                 int tolerance = 60);
// Counts the pixels of a rectangle within tolerance of the colour.
int count_colour(const gui::Image &image, int x, int y, int w, int h, std::vector<int> rgb, int tolerance = 40);

std::vector<int> rgb_of(std::uint32_t colour);

}  // namespace viewer_test
