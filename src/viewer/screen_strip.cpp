#include "viewer/screen_strip.h"

#include <algorithm>
#include <cmath>

namespace {

float cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Many points in one narrow column: only the first, the lowest, the highest and the last matter.
// The path through them in their order spans the column's whole height, and every point left out
// lies in the column between the lowest and the highest, so within its width of that path.
void keep_column_extremes(const float *xy, std::uint32_t count, float width,
                          std::vector<std::uint32_t> &out) {
  const float per_width = 1 / width;
  std::uint32_t start = 0;
  while (start < count) {
    const float column = std::floor(xy[2 * start] * per_width);
    std::uint32_t end = start + 1, low = start, high = start;
    // A point the screen cannot place (no column) stands alone.
    if (std::isfinite(column)) {
      while (end < count && std::floor(xy[2 * end] * per_width) == column) {
        if (xy[2 * end + 1] < xy[2 * low + 1]) low = end;
        if (xy[2 * end + 1] > xy[2 * high + 1]) high = end;
        ++end;
      }
    }
    std::uint32_t picks[4] = {start, std::min(low, high), std::max(low, high), end - 1};
    for (std::uint32_t p : picks)
      if (out.empty() || out.back() < p) out.push_back(p);
    start = end;
  }
}

}  // namespace

// Two passes. The first keeps the extremes of each run of points within one column of half the
// tolerance's width. The second walks what is left: from the last kept point (the anchor), the
// directions in which a segment still passes within tolerance of every point since then form a
// wedge (half the tolerance wide); each point narrows it by the directions that miss its disc. A point
// outside the wedge, or one nearer the anchor than the farthest so far, ends the segment at the point before
// it, which becomes the next anchor. The end is the farthest point from the anchor, so every point left out
// projects onto the segment and lies within half the tolerance of it.
void thin_screen_strip(const float *xy, std::uint32_t count, float tolerance,
                       std::vector<std::uint32_t> &kept) {
  if (count == 0) return;
  if (!(tolerance > 0)) {
    for (std::uint32_t i = 0; i < count; ++i) kept.push_back(i);
    return;
  }
  // Half the tolerance for each pass: a point the first leaves out lies within that of the strip the
  // second walks, which lies within that of the strip drawn.
  tolerance /= 2;
  // The second pass reads what the first appended and writes what it keeps over it, never ahead.
  const std::size_t base = kept.size();
  keep_column_extremes(xy, count, tolerance, kept);
  const std::size_t n = kept.size();
  std::size_t written = base + 1;
  const auto keep = [&](std::uint32_t i) { kept[written++] = i; };
  const float tol2 = tolerance * tolerance;
  std::uint32_t anchor = kept[base];
  std::uint32_t end = anchor;  // the last point that can still close the segment
  bool open = true;            // wedge not narrowed yet: any direction
  // The wedge's edges need not be of unit length: only the signs of cross products are read.
  float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  float reach2 = 0;  // largest squared distance from the anchor so far
  for (std::size_t k = base + 1; k < n;) {
    const std::uint32_t i = kept[k];
    const float ax = xy[2 * anchor], ay = xy[2 * anchor + 1];
    const float dx = xy[2 * i] - ax, dy = xy[2 * i + 1] - ay;
    const float r2 = dx * dx + dy * dy;
    if (!std::isfinite(r2)) {
      // A point the screen cannot place keeps its neighbours as they are.
      if (end != anchor) keep(end);
      keep(i);
      anchor = end = i;
      open = true;
      reach2 = 0;
      ++k;
      continue;
    }
    const bool inside = open || (cross(lo_x, lo_y, dx, dy) >= 0 && cross(dx, dy, hi_x, hi_y) >= 0);
    if (r2 >= reach2 && (r2 <= tol2 || inside)) {
      if (r2 > tol2) {
        // Directions through this point's disc: its own turned by the disc's half angle either way,
        // scaled by r^2 (the turn's cosine times r is q, its sine times r the tolerance).
        // (A point within tolerance of the anchor is within it of any segment from there.)
        const float q = std::sqrt(r2 - tol2);
        const float lx = dx * q + dy * tolerance, ly = dy * q - dx * tolerance;  // clockwise edge
        const float hx = dx * q - dy * tolerance, hy = dy * q + dx * tolerance;  // counter-clockwise edge
        if (open) {
          lo_x = lx, lo_y = ly, hi_x = hx, hi_y = hy;
          open = false;
        } else {
          if (cross(lo_x, lo_y, lx, ly) > 0) lo_x = lx, lo_y = ly;
          if (cross(hx, hy, hi_x, hi_y) > 0) hi_x = hx, hi_y = hy;
        }
      }
      reach2 = r2;
      end = i;
      ++k;
      continue;
    }
    // The segment ends at the last point that fitted, and this point starts again from there. (Every
    // point fits a fresh anchor's open wedge, so this never repeats for the same point.)
    keep(end);
    anchor = end;
    open = true;
    reach2 = 0;
  }
  if (kept[written - 1] != end) keep(end);
  kept.resize(written);
}
