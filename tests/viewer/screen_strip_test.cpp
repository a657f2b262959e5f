// Thinning a curve to what the screen shows: what it leaves out lies within the tolerance, and the
// view draws the same pixels with far fewer points.
#include "viewer/screen_strip.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "view_capture.h"
#include "viewer/curve_widget.h"
#include "viewer_test_support.h"

using namespace viewer_test;

namespace {

double distance_to_segment(const float *p, const float *a, const float *b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  const double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
  return std::sqrt(ex * ex + ey * ey);
}

std::vector<float> strip_of(std::uint32_t n, const std::function<void(std::uint32_t, float &, float &)> &at) {
  std::vector<float> xy(2 * static_cast<std::size_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) at(i, xy[2 * i], xy[2 * i + 1]);
  return xy;
}

std::uint32_t noise(std::uint64_t &state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<std::uint32_t>(state >> 11);
}

TEST(ScreenStrip, EveryPointLeftOutLiesWithinTheToleranceOfItsSegment) {
  std::uint64_t seed = 88172645463325252ull;
  struct Case {
    const char *name;
    std::vector<float> xy;
    float tolerance;
  };
  std::vector<Case> cases = {
      {"straight",
       strip_of(1000, [](std::uint32_t i, float &x, float &y) { x = 0.3f * i, y = 2 + 0.1f * i; }), 0.25f},
      {"noisy",
       strip_of(5000, [&](std::uint32_t i, float &x,
                          float &y) { x = 0.4f * i, y = 300 + (noise(seed) % 1000) / 400.0f; }),
       0.25f},
      {"dense sine",
       strip_of(20000, [](std::uint32_t i, float &x,
                          float &y) { x = 0.04f * i, y = 200 + 150 * std::sin(i / 900.0f); }),
       0.25f},
      {"zigzag back and forth",
       strip_of(3000, [](std::uint32_t i, float &x,
                         float &y) { x = (i % 7) * 0.9f + i * 0.01f, y = (i % 3) * 0.2f; }),
       0.3f},
      {"spirals in",
       strip_of(4000,
                [](std::uint32_t i, float &x, float &y) {
                  const float r = 300 - 0.07f * i;
                  x = r * std::cos(i / 50.0f), y = r * std::sin(i / 50.0f);
                }),
       0.5f},
      {"repeated points",
       strip_of(600, [](std::uint32_t i, float &x, float &y) { x = static_cast<float>(i / 100), y = 0; }),
       0.25f},
      {"steps",
       strip_of(2000, [](std::uint32_t i, float &x, float &y) { x = 0.5f * i, y = 10.0f * (i / 37); }), 0.1f},
  };
  for (const Case &c : cases) {
    const std::uint32_t n = static_cast<std::uint32_t>(c.xy.size() / 2);
    std::vector<std::uint32_t> kept;
    thin_screen_strip(c.xy.data(), n, c.tolerance, kept);
    ASSERT_GE(kept.size(), 2u) << c.name;
    EXPECT_EQ(kept.front(), 0u) << c.name;
    EXPECT_EQ(kept.back(), n - 1) << c.name;
    // Distance of each point left out to the strip drawn, near where it was left out.
    double worst = 0;
    for (std::size_t k = 1; k < kept.size(); ++k) {
      ASSERT_LT(kept[k - 1], kept[k]) << c.name;
      for (std::uint32_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
        double nearest = 1e30;
        for (std::size_t j = k > 4 ? k - 4 : 1; j < std::min(kept.size(), k + 4); ++j)
          nearest = std::min(nearest,
                             distance_to_segment(&c.xy[2 * i], &c.xy[2 * kept[j - 1]], &c.xy[2 * kept[j]]));
        worst = std::max(worst, nearest);
      }
    }
    EXPECT_LE(worst, c.tolerance * 1.0001) << c.name;
    // Nothing of the shape is dropped where it cannot be: a straight strip needs its two ends only.
    if (std::string(c.name) == "straight") {
      EXPECT_EQ(kept.size(), 2u);
    }
    if (std::string(c.name) == "dense sine") {
      EXPECT_LT(kept.size(), n / 20) << "sine thinned to " << kept.size();
    }
  }
}

TEST(ScreenStrip, ToleranceZeroKeepsEveryPointAndSpikesStay) {
  std::vector<float> flat = strip_of(
      101, [](std::uint32_t i, float &x, float &y) { x = static_cast<float>(i), y = i == 50 ? 3.0f : 0.0f; });
  std::vector<std::uint32_t> kept;
  thin_screen_strip(flat.data(), 101, 0, kept);
  EXPECT_EQ(kept.size(), 101u);
  kept.clear();
  thin_screen_strip(flat.data(), 101, 0.5f, kept);
  EXPECT_EQ(kept, (std::vector<std::uint32_t>{0, 49, 50, 51, 100}));
  // A point that runs back past the anchor's side ends a segment rather than vanish.
  const std::vector<float> back = {0, 0, 10, 0, 20, 0, 5, 0, 30, 0};
  kept.clear();
  thin_screen_strip(back.data(), 5, 0.25f, kept);
  EXPECT_EQ(kept, (std::vector<std::uint32_t>{0, 2, 3, 4}));
  kept.clear();
  thin_screen_strip(back.data(), 0, 0.25f, kept);
  EXPECT_TRUE(kept.empty());
  thin_screen_strip(back.data(), 1, 0.25f, kept);
  EXPECT_EQ(kept, (std::vector<std::uint32_t>{0}));
}

// A curve of 20,001 points across a view 900 pixels wide: thinned, it is drawn with a part of its
// points, and the picture changes only along the line's edges. What is left out lies within half a
// pixel of the strip drawn, so an edge of the 2.5-pixel line moves by at most that; a pixel shows as
// much of the line's colour as the line covers of it, so no pixel changes by more than half the
// difference between the line and what lies under it. Over the picture the changes add up to a few
// percent of the ink of the curve's fully covered pixels (a tenth allowed; a segment left out would
// cost its pixels their whole ink).
TEST(ScreenStrip, ThinnedCurveDrawsTheSamePixels) {
  SampleResults sample;
  sample.points = 20001;
  sample.names = {"wave"};
  sample.colours = {0xd0206000};
  sample.value = [](std::uint32_t, std::uint32_t, std::uint32_t p) {
    std::uint64_t s = 0x9E3779B97F4A7C15ull * (p + 1);
    s ^= s >> 29;
    return static_cast<std::uint32_t>(5000 + 4000 * std::sin(p / 1500.0) + 300 * std::sin(p / 37.0) +
                                      (s % 20));
  };
  CurveData data = sample.read();
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  const std::vector<int> ink = rgb_of(data.colours[0]);

  const float tolerance = view.strip_tolerance();
  EXPECT_GT(tolerance, 0);
  EXPECT_LE(tolerance, 0.5f);
  view.strip_tolerance(0);
  const gui::Image full = read_view(view);
  EXPECT_EQ(view.drawn_points(), 20001u);
  view.strip_tolerance(tolerance);
  const gui::Image thin = read_view(view);
  EXPECT_LT(view.drawn_points(), 20001u / 3) << "too little thinned to show a difference";
  ASSERT_EQ(full.w, thin.w);
  ASSERT_EQ(full.h, thin.h);

  // The line on white and on the frame (0, 75, 75), the darkest thing it crosses.
  const int frame[3] = {0, 75, 75};
  int contrast = 0;
  for (int c = 0; c < 3; ++c) contrast = std::max({contrast, 255 - ink[c], std::abs(ink[c] - frame[c])});
  int curve_pixels = 0;
  long change = 0;
  for (int y = 0; y < full.h; ++y) {
    for (int x = 0; x < full.w; ++x) {
      const std::vector<int> a = full.at(x, y), b = thin.at(x, y);
      if (a == ink) ++curve_pixels;
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
      change += most;
      EXPECT_LE(most, contrast * tolerance + 4) << "pixel " << x << ", " << y;
    }
  }
  ASSERT_GT(curve_pixels, 2000);
  const long ink_weight = static_cast<long>(curve_pixels) * contrast;
  EXPECT_LT(change, ink_weight / 10) << change << " of " << ink_weight;

  // Wide open and close up, the curve reaches behind the camera, where window positions mean
  // nothing: it is drawn whole.
  gui::wheel(v->window.get(), 300, 300, 0, 100);
  gui::wheel(v->window.get(), 300, 300, 0, 160, FL_SHIFT);
  read_view(view);
  EXPECT_EQ(view.drawn_points(), 20001u);
}

}  // namespace
