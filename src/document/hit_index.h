// Boxes of a network's elements, left by each layout or drawing and bucketed on a grid, so that a hit
// test looks at the few elements near the point instead of visiting every element: the boxes hold
// every point where an element can be hit, and only the elements whose box holds the point are tested
// in full, in the order of the full visit. While the network's layout flag is set (an element moved, was
// added or removed, or a label changed since) the hit test visits the elements themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

class Network;

struct HitIndex {
  struct Box {
    float left, top, right, bottom;
    bool holds(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  };
  // Box numbers by grid cell, each cell's in increasing order; boxes that are unbounded or spread
  // over many cells are kept in one list that every query looks at.
  struct Grid {
    float left = 0, top = 0, size = 1;
    int cols = 0, rows = 0;
    std::vector<std::uint32_t> starts;  // cols * rows + 1 offsets into items
    std::vector<std::uint32_t> items;
    std::vector<std::uint32_t> wide;
    void build(const std::vector<Box> &boxes);
    // Calls visit with the numbers of the boxes that may hold the point, in increasing order, until
    // visit answers true; answers whether it did.
    template <typename Visit>
    bool visit(float x, float y, Visit &&visit) const;
  };

  // The boxes wait to be taken at the first hit test after a layout: a repaint after an edit does not
  // pay for them, and the layout they are taken from is the one that repaint left.
  bool pending = false;
  std::size_t laid_out_nodes = 0;         // nodes of the network at that layout
  std::vector<Box> nodes;                 // one per node, in array order
  std::vector<std::uint32_t> arc_counts;  // arcs of each node when the boxes were taken
  std::vector<Box> arcs;                  // every arc, node by node, arc by arc
  std::vector<std::uint32_t> arc_nodes;   // the node of each arc entry
  std::vector<std::uint32_t> arc_slots;   // its position in that node's arc array
  Grid node_grid, arc_grid;
};

template <typename Visit>
bool HitIndex::Grid::visit(float x, float y, Visit &&visit) const {
  const std::uint32_t *cell = nullptr, *cell_end = nullptr;
  if (cols > 0) {
    const double cx = std::floor((static_cast<double>(x) - left) / size);
    const double cy = std::floor((static_cast<double>(y) - top) / size);
    if (cx >= 0 && cx < cols && cy >= 0 && cy < rows) {
      const std::size_t c =
          static_cast<std::size_t>(cy) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(cx);
      cell = items.data() + starts[c];
      cell_end = items.data() + starts[c + 1];
    }
  }
  const std::uint32_t *spread = wide.data(), *spread_end = spread + wide.size();
  while (cell != cell_end || spread != spread_end) {
    std::uint32_t i;
    if (spread == spread_end || (cell != cell_end && *cell < *spread))
      i = *cell++;
    else
      i = *spread++;
    if (visit(i)) return true;
  }
  return false;
}

// Takes the boxes of the network's nodes and arcs from their current layout.
void build_hit_index(Network &net);
// Marks the current layout as the one the boxes are taken from, when first asked for.
void defer_hit_index(Network &net);
