// Compact boxes of a network's elements, left by each layout or drawing, so that a hit test scans a
// few contiguous arrays instead of visiting every element: the boxes hold every point where an
// element can be hit, and only the elements whose box holds the point are tested in full. While
// layout_dirty is set (an element moved, was added or removed, or a label changed since) the hit test
// visits the elements themselves.
#pragma once

#include <cstdint>
#include <vector>

class Network;

struct HitIndex {
  struct Box {
    float left, top, right, bottom;
    bool holds(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  };
  std::vector<Box> nodes;                   // one per node, in array order
  std::vector<std::uint32_t> arc_counts;    // arcs of each node when the boxes were taken
  std::vector<Box> arcs;                    // every arc, node by node, arc by arc
  std::vector<std::uint32_t> arc_nodes;     // the node of each arc entry
  std::vector<std::uint32_t> arc_slots;     // its position in that node's arc array
};

// Takes the boxes of the network's nodes and arcs from their current layout.
void build_hit_index(Network &net);
