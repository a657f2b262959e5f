/*
 * Buckets boxes on a uniform grid for point queries. The bounds come only from finite,
 * well-ordered boxes, and the cell size is chosen from them. A two-pass counting sort then fills a
 * packed layout: per-cell counts go into starts, a prefix sum turns them into offsets, and a
 * second pass writes the box numbers into items. Boxes that are malformed or that cover more than
 * 64 cells go to wide instead. Boxes are placed in increasing order, so each cell's list stays
 * sorted, as the merge in visit needs.
 */
#include "document/hit_index.h"

#include <algorithm>

namespace {

// Rejects NaN or infinite sides and inverted boxes, which includes the empty box and the
// all-covering infinite box.
bool bounded(const HitIndex::Box &box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom) && box.left <= box.right && box.top <= box.bottom;
}

}  // namespace

void HitIndex::Grid::build(const std::vector<Box> &boxes) {
  starts.clear();
  items.clear();
  wide.clear();
  cols = rows = 0;
  float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  std::size_t count = 0;
  for (const Box &box : boxes)
    if (bounded(box)) {
      l = std::min(l, box.left);
      t = std::min(t, box.top);
      r = std::max(r, box.right);
      b = std::max(b, box.bottom);
      ++count;
    }
  // With no usable box, cols stays 0, so visit looks only at wide, which then holds every box.
  if (count == 0) {
    for (std::uint32_t i = 0; i < boxes.size(); ++i) wide.push_back(i);
    return;
  }
  // About one box per cell, cells at least 16 units wide, at most 1024 along a side.
  const double w = std::max(1.0, static_cast<double>(r) - l), h = std::max(1.0, static_cast<double>(b) - t);
  // Example: w=1000, h=500, count=50 gives sqrt(10000)=100, so cell=100, cols=11 and rows=6.
  double cell = std::max({16.0, std::sqrt(w * h / static_cast<double>(count)), w / 1024, h / 1024});
  left = l;
  top = t;
  size = static_cast<float>(cell);
  cols = static_cast<int>(w / size) + 1;
  rows = static_cast<int>(h / size) + 1;
  auto column = [&](float x) {
    return std::clamp(static_cast<int>((static_cast<double>(x) - left) / size), 0, cols - 1);
  };
  auto row = [&](float y) {
    return std::clamp(static_cast<int>((static_cast<double>(y) - top) / size), 0, rows - 1);
  };
  auto spread = [&](const Box &box) {
    return !bounded(box) || static_cast<long>(column(box.right) - column(box.left) + 1) *
                                    (row(box.bottom) - row(box.top) + 1) >
                                64;
  };
  // Counts are stored one slot ahead, so after the prefix sum starts[c] is where cell c begins and
  // starts[c+1] is where it ends.
  starts.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) + 1, 0);
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    const Box &box = boxes[i];
    if (spread(box)) {
      wide.push_back(i);
      continue;
    }
    for (int y = row(box.top); y <= row(box.bottom); ++y)
      for (int x = column(box.left); x <= column(box.right); ++x)
        ++starts[static_cast<std::size_t>(y) * cols + x + 1];
  }
  for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
  items.resize(starts.back());
  // Write cursors, one per cell, that start at each cell's offset.
  std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    const Box &box = boxes[i];
    if (spread(box)) continue;
    for (int y = row(box.top); y <= row(box.bottom); ++y)
      for (int x = column(box.left); x <= column(box.right); ++x)
        items[fill[static_cast<std::size_t>(y) * cols + x]++] = i;
  }
}
