#include "viewer/curve_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/worker_pool.h"

namespace {

constexpr std::uint32_t kRunLength = 32;
constexpr std::uint32_t kNoStrip = UINT32_MAX;

// 0xRRGGBB00 as opaque R, G, B, A in four 16-bit lanes: times a weight of at most 256 no lane
// carries into the next.
std::uint64_t colour_lanes(std::uint32_t colour) {
  return static_cast<std::uint64_t>(colour >> 24 & 0xFF) |
         static_cast<std::uint64_t>(colour >> 16 & 0xFF) << 16 |
         static_cast<std::uint64_t>(colour >> 8 & 0xFF) << 32 | std::uint64_t{0xFF} << 48;
}

// Lanes of 256ths back to R, G, B, A bytes in memory.
std::uint32_t rgba_bytes(std::uint64_t lanes) {
  return static_cast<std::uint32_t>((lanes >> 8 & 0xFF) | (lanes >> 24 & 0xFF) << 8 |
                                    (lanes >> 40 & 0xFF) << 16 | (lanes >> 56 & 0xFF) << 24);
}

// The part of the segment a-b within the box, as two points in out; false when none is (or an end
// is not a number).
bool clip_segment(const float *a, const float *b, double x0, double x1, double y0, double y1, float *out) {
  const double ax = a[0], ay = a[1], dx = static_cast<double>(b[0]) - ax, dy = static_cast<double>(b[1]) - ay;
  double t0 = 0, t1 = 1;
  // Each side: where the segment crosses it, entering or leaving.
  const auto side = [&](double towards, double room) {
    if (towards == 0) return room >= 0;
    const double t = room / towards;
    if (towards < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(dx) && std::isfinite(dy))) return false;
  if (!side(-dx, ax - x0) || !side(dx, x1 - ax) || !side(-dy, ay - y0) || !side(dy, y1 - ay)) return false;
  out[0] = static_cast<float>(ax + t0 * dx);
  out[1] = static_cast<float>(ay + t0 * dy);
  out[2] = static_cast<float>(ax + t1 * dx);
  out[3] = static_cast<float>(ay + t1 * dy);
  return true;
}

}  // namespace

void CurveRaster::begin(int width, int height, float line_width, std::size_t strips) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  half_width_ = line_width / 2;
  const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  cells_.resize(size);
  covered_.resize(size);
  pixels_.resize(size);
  strips_.resize(strips);
  for (Strip &strip : strips_) {
    strip.xy.clear();
    strip.runs.clear();
  }
  first_row_ = last_row_ = 0;
}

void CurveRaster::set_strip(std::size_t k, const float *xy, std::uint32_t count, std::uint32_t colour) {
  Strip &strip = strips_[k];
  strip.xy.assign(xy, xy + 2 * static_cast<std::size_t>(count));
  strip.colour = colour_lanes(colour);
  strip.runs.clear();
  for (std::uint32_t first = 0; first + 1 < count; first += kRunLength) {
    const std::uint32_t segments = std::min(kRunLength, count - 1 - first);
    Run run{first, segments, xy[2 * first + 1], xy[2 * first + 1], xy[2 * first], xy[2 * first]};
    for (std::uint32_t i = first + 1; i <= first + segments; ++i) {
      run.low = std::min(run.low, xy[2 * i + 1]);
      run.high = std::max(run.high, xy[2 * i + 1]);
      run.left = std::min(run.left, xy[2 * i]);
      run.right = std::max(run.right, xy[2 * i]);
    }
    strip.runs.push_back(run);
  }
}

std::vector<int> CurveRaster::cut_bands(int bands) const {
  // Each run's work counted at its middle row: runs are many and short, so the sums come out even.
  const int rows = last_row_ - first_row_;
  std::vector<double> work(static_cast<std::size_t>(rows), 0.0);
  double total = 0;
  for (const Strip &strip : strips_) {
    for (const Run &run : strip.runs) {
      float middle = std::floor((run.low + run.high) / 2) - first_row_;
      if (!(middle >= 0)) middle = 0;
      if (middle > rows - 1) middle = static_cast<float>(rows - 1);
      work[static_cast<std::size_t>(middle)] += run.count;
      total += run.count;
    }
  }
  std::vector<int> cuts{first_row_};
  double sum = 0;
  for (int y = 0; y < rows && static_cast<int>(cuts.size()) < bands; ++y) {
    sum += work[static_cast<std::size_t>(y)];
    if (sum >= total * static_cast<double>(cuts.size()) / bands) cuts.push_back(first_row_ + y + 1);
  }
  if (cuts.back() != last_row_) cuts.push_back(last_row_);
  return cuts;
}

void CurveRaster::render(unsigned workers) {
  float low = INFINITY, high = -INFINITY;
  for (const Strip &strip : strips_) {
    for (const Run &run : strip.runs) {
      // (Comparisons pass over a point that is not a number.)
      if (run.low < low) low = run.low;
      if (run.high > high) high = run.high;
    }
  }
  first_row_ = last_row_ = 0;
  const float reach = half_width_ + 0.5f;
  if (!(low - reach < height_) || !(high + reach > 0)) return;
  first_row_ = static_cast<int>(std::max(0.0f, std::floor(low - reach)));
  last_row_ = static_cast<int>(std::min<float>(height_, std::ceil(high + reach) + 1));
  if (first_row_ >= last_row_) {
    first_row_ = last_row_ = 0;
    return;
  }
  // More bands than workers, so that a worker whose band took longer than planned does not keep the
  // others waiting.
  const std::vector<int> cuts = cut_bands(static_cast<int>(std::max(workers, 1u)) * 4);
  run_on_pool(cuts.size() - 1, workers, [&](std::size_t band) { draw_band(cuts[band], cuts[band + 1]); });
}

void CurveRaster::draw_band(int y0, int y1) {
  if (y0 >= y1) return;
  const std::size_t from = static_cast<std::size_t>(y0) * width_, to = static_cast<std::size_t>(y1) * width_;
  std::fill(cells_.begin() + from, cells_.begin() + to, Cell{0, 0, kNoStrip, 0, 256, 256});
  std::fill(covered_.begin() + from, covered_.begin() + to, std::uint8_t{0});
  const float reach = half_width_ + 0.5f;
  // Front to back: a pixel that the strips in front cover whole costs the ones behind a glance.
  for (std::size_t k = strips_.size(); k-- > 0;) {
    const Strip &strip = strips_[k];
    const float *xy = strip.xy.data();
    for (const Run &run : strip.runs) {
      if (run.high + reach < y0 || run.low - reach > y1) continue;
      // A run behind what is drawn costs one look.
      const PixelBox box = pixels_near(run.left, run.right, run.low, run.high, y0, y1);
      if (box.empty() || hidden(box)) continue;
      for (std::uint32_t i = run.first; i < run.first + run.count; ++i)
        draw_segment(static_cast<std::uint32_t>(k), strip.colour, xy + 2 * i, xy + 2 * i + 2, y0, y1);
    }
  }
  for (std::size_t i = from; i < to; ++i) pixels_[i] = rgba_bytes(cells_[i].colour);
}

CurveRaster::PixelBox CurveRaster::pixels_near(float left, float right, float low, float high, int y0,
                                               int y1) const {
  const float reach = half_width_ + 0.5f;
  return {static_cast<int>(std::max<float>(y0, std::ceil(low - reach - 0.5f))),
          static_cast<int>(std::min<float>(y1 - 1, std::floor(high + reach - 0.5f))),
          static_cast<int>(std::max(0.0f, std::ceil(left - reach - 0.5f))),
          static_cast<int>(std::min<float>(width_ - 1, std::floor(right + reach - 0.5f)))};
}

inline bool CurveRaster::hidden(const PixelBox &box) const {
  const int top = box.top, bottom = box.bottom, first = box.first, last = box.last;
  const int span = last - first + 1;
  if (span > 8) {
    for (int y = top; y <= bottom; ++y) {
      const std::uint8_t *mask = &covered_[static_cast<std::size_t>(y) * width_ + first];
      for (int x = 0; x < span; ++x)
        if (!mask[x]) return false;
    }
    return true;
  }
  // A short row in one word.
  const std::uint64_t want = span == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * span) - 1;
  for (int y = top; y <= bottom; ++y) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, &covered_[static_cast<std::size_t>(y) * width_ + first],
                static_cast<std::size_t>(span));
    if ((bytes & want) != want) return false;
  }
  return true;
}

// The segment as a line of the width with round ends: a pixel is covered by as much as its centre lies
// within the outer half pixel of the line's edge.
void CurveRaster::draw_segment(std::uint32_t strip, std::uint64_t colour, const float *a, const float *b,
                               int y0, int y1) {
  const float r = half_width_ + 0.5f, r2 = r * r;
  const float ax = a[0], ay = a[1], bx = b[0], by = b[1];
  // An end far off the picture is first brought to its edge: in single precision the arithmetic
  // below would lose the segment's direction. A point that is not a number draws nothing.
  constexpr float kFar = 1 << 20;
  if (!(std::abs(ax) < kFar && std::abs(ay) < kFar && std::abs(bx) < kFar && std::abs(by) < kFar)) {
    float near[4];
    if (clip_segment(a, b, -r - 2, width_ + r + 2, -r - 2, height_ + r + 2, near))
      draw_segment(strip, colour, near, near + 2, y0, y1);
    return;
  }
  const PixelBox box =
      pixels_near(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), y0, y1);
  if (box.empty() || hidden(box)) return;
  const int top = box.top, bottom = box.bottom, first = box.first, last = box.last;

  const float dx = bx - ax, dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  const float inverse = length2 > 0 ? 1 / length2 : 0;
  const float length = std::sqrt(length2);
  // The rectangle around the line: |cross(u, p - a)| <= r and -r <= dot(u, p - a) <= length + r along
  // the unit direction u. In a row at height py above a, each bounds x - ax to an interval; the
  // corners beyond the round ends are left to the distance below.
  const float ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
  const bool level = std::abs(uy) < 1e-6f, upright = std::abs(ux) < 1e-6f;
  const float across = level ? 0 : 1 / uy, along = upright ? 0 : 1 / ux;
  for (int y = top; y <= bottom; ++y) {
    const float yc = y + 0.5f, py = yc - ay;
    float lo = first - 0.5f - ax, hi = last + 0.5f - ax;
    if (level) {
      if (std::abs(ux * py) > r) continue;
    } else {
      float t0 = (ux * py - r) * across, t1 = (ux * py + r) * across;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    }
    if (upright) {
      if (uy * py < -r || uy * py > length + r) continue;
    } else {
      float t0 = (-r - uy * py) * along, t1 = (length + r - uy * py) * along;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0);
      hi = std::min(hi, t1);
    }
    const float xs = ax + lo, xe = ax + hi;
    if (!(xs <= xe)) continue;
    const int left = static_cast<int>(std::max<float>(first, std::ceil(xs - 0.5f)));
    const int right = static_cast<int>(std::min<float>(last, std::floor(xe - 0.5f)));
    Cell *row = &cells_[static_cast<std::size_t>(y) * width_];
    std::uint8_t *mask = &covered_[static_cast<std::size_t>(y) * width_];
    for (int x = left; x <= right; ++x) {
      // Covered whole: by the strips in front, or by this one as far as any of its segments can.
      if (mask[x]) continue;
      Cell &cell = row[x];
      const bool fresh = cell.strip != strip;
      const float px = x + 0.5f - ax;
      const float t = std::min(std::max((px * dx + py * dy) * inverse, 0.0f), 1.0f);
      const float ex = px - t * dx, ey = py - t * dy;
      const float d2 = ex * ex + ey * ey;
      if (d2 >= r2) continue;
      const float c = std::min(r - std::sqrt(d2), 1.0f);
      if (fresh) {
        cell.strip = strip;
        cell.before = cell.colour;
        cell.open_before = cell.open;
      } else if (c <= cell.cover) {
        continue;
      }
      cell.cover = c;
      const std::uint32_t weight = static_cast<std::uint32_t>(cell.open_before * c + 0.5f);
      cell.open = static_cast<std::uint16_t>(cell.open_before - weight);
      cell.colour = cell.before + colour * weight;
      mask[x] = cell.open == 0 ? 0xFF : 0;
    }
  }
}
