// The processor's picture of the 3-D view's curves, against lines worked out pixel by pixel.
#include "viewer/curve_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct TestStrip {
  std::vector<float> xy;
  std::uint32_t colour;
};

constexpr float kWidth = 2.5f;

void render(CurveRaster &raster, int w, int h, const std::vector<TestStrip> &strips, unsigned workers) {
  raster.begin(w, h, kWidth, strips.size());
  for (std::size_t k = 0; k < strips.size(); ++k)
    raster.set_strip(k, strips[k].xy.data(), static_cast<std::uint32_t>(strips[k].xy.size() / 2), strips[k].colour);
  raster.render(workers);
}

// R, G, B, A of a pixel of the picture, 0 to 255; rows outside the drawn ones are empty.
std::vector<int> pixel(const CurveRaster &raster, int x, int y) {
  if (y < raster.first_row() || y >= raster.last_row()) return {0, 0, 0, 0};
  const std::uint32_t p = raster.pixels()[static_cast<std::size_t>(y) * raster.width() + x];
  return {static_cast<int>(p & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p >> 16 & 0xFF),
          static_cast<int>(p >> 24)};
}

// The same picture the slow way: each strip covers a pixel by how far its centre lies inside the
// outer half pixel of the nearest segment's edge, and the strips go one over the other in order.
std::vector<double> reference(int w, int h, const std::vector<TestStrip> &strips) {
  std::vector<double> rgba(static_cast<std::size_t>(w) * h * 4, 0.0);
  const double r = kWidth / 2 + 0.5;
  for (const TestStrip &s : strips) {
    const double colour[4] = {static_cast<double>(s.colour >> 24 & 0xFF), static_cast<double>(s.colour >> 16 & 0xFF),
                              static_cast<double>(s.colour >> 8 & 0xFF), 255};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double cover = 0;
        for (std::size_t i = 0; i + 3 < s.xy.size(); i += 2) {
          const double ax = s.xy[i], ay = s.xy[i + 1], dx = s.xy[i + 2] - ax, dy = s.xy[i + 3] - ay;
          const double px = x + 0.5 - ax, py = y + 0.5 - ay, length2 = dx * dx + dy * dy;
          const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
          cover = std::max(cover, std::min(1.0, r - std::hypot(px - t * dx, py - t * dy)));
        }
        double *p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        for (int c = 0; c < 4; ++c) p[c] = colour[c] * cover + p[c] * (1 - cover);
      }
    }
  }
  return rgba;
}

TEST(CurveRaster, ALineCoversItsPixelsByDistance) {
  CurveRaster raster;
  // Along the middle of row 10: rows 9 and 11 lie a pixel from it, three quarters covered.
  render(raster, 40, 20, {{{5, 10.5f, 35, 10.5f}, 0xFF000000}}, 1);
  EXPECT_EQ(pixel(raster, 20, 10), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(raster, 20, 9), (std::vector<int>{191, 0, 0, 191}));
  EXPECT_EQ(pixel(raster, 20, 11), (std::vector<int>{191, 0, 0, 191}));
  EXPECT_EQ(pixel(raster, 20, 8)[3], 0);
  EXPECT_EQ(pixel(raster, 20, 12)[3], 0);
  // Round ends: a pixel beyond the end by less than the reach is partly covered.
  EXPECT_EQ(pixel(raster, 35, 10)[3], 255);
  EXPECT_GT(pixel(raster, 36, 10)[3], 0);
  EXPECT_EQ(pixel(raster, 37, 10)[3], 0);
}

TEST(CurveRaster, AStripCoversAPixelOnceAndLaterStripsLieOnTop) {
  CurveRaster raster;
  // The same line in one segment and in ten: the joins add nothing.
  std::vector<float> pieces;
  for (int i = 0; i <= 10; ++i) pieces.insert(pieces.end(), {5.0f + 3 * i, 10.5f});
  render(raster, 40, 40, {{pieces, 0x0000FF00}}, 1);
  for (int x = 6; x < 34; ++x) EXPECT_EQ(pixel(raster, x, 9), (std::vector<int>{0, 0, 191, 191})) << x;

  // Green crosses red: where both cover a pixel whole, green shows.
  render(raster, 40, 40, {{{20.5f, 2, 20.5f, 38}, 0xFF000000}, {{2, 20.5f, 38, 20.5f}, 0x00FF0000}}, 2);
  EXPECT_EQ(pixel(raster, 20, 20), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(raster, 20, 30), (std::vector<int>{255, 0, 0, 255}));
  // Three quarters green over red.
  EXPECT_EQ(pixel(raster, 20, 21), (std::vector<int>{63, 191, 0, 255}));
}

// Many noisy strips crowded over a small picture, so that most segments lie behind others and are
// skipped, cut into bands for several workers, with strips partly and wholly off the picture, single
// points and repeated points: every pixel as the slow way gives it, within the rounding of 8-bit
// steps.
TEST(CurveRaster, CrowdedStripsMatchThePixelByPixelPicture) {
  const int w = 64, h = 48;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1.5f, 1.5f);
  std::vector<TestStrip> strips;
  for (int k = 0; k < 60; ++k) {
    TestStrip s{{}, static_cast<std::uint32_t>(random()) & 0xFFFFFF00u};
    float y = 4.0f + (k * 7) % 44;
    for (float x = -5.0f + k % 3; x < w + 5; x += 0.7f + (k % 4) * 0.5f) {
      y += noise(random);
      s.xy.insert(s.xy.end(), {x, y});
      if (k % 5 == 0) s.xy.insert(s.xy.end(), {x, y});  // a zero-length segment
    }
    strips.push_back(s);
  }
  strips.push_back({{30, 30}, 0xFFFFFF00});                     // one point draws nothing
  strips.push_back({{-50, -50, -20, -40}, 0xFFFFFF00});         // off the picture
  strips.push_back({{1e7f, 5, -1e7f, 30, 10, 1e7f}, 0x80808000});  // far off, across it
  CurveRaster raster;
  for (unsigned workers : {1u, 3u, 8u}) {
    render(raster, w, h, strips, workers);
    const std::vector<double> expected = reference(w, h, strips);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          const int got = pixel(raster, x, y)[static_cast<std::size_t>(c)];
          const double want = expected[(static_cast<std::size_t>(y) * w + x) * 4 + static_cast<std::size_t>(c)];
          worst = std::max(worst, static_cast<int>(std::abs(got - want) + 0.5));
        }
    EXPECT_LE(worst, 3) << workers << " workers";
  }
}

TEST(CurveRaster, NothingToDrawLeavesNoRows) {
  CurveRaster raster;
  render(raster, 30, 30, {}, 4);
  EXPECT_EQ(raster.first_row(), raster.last_row());
  render(raster, 30, 30, {{{5, 100, 25, 120}, 0xFF000000}}, 4);
  EXPECT_EQ(raster.first_row(), raster.last_row());
  render(raster, 0, 0, {{{5, 5, 25, 20}, 0xFF000000}}, 4);
  EXPECT_EQ(raster.first_row(), raster.last_row());
}

}  // namespace
