// Automatic layout of an imported model, second stage: every reaction of the forest gets a start and
// an end point, a direction and node ids for its two ends. A tree is drawn from its root to the
// right; a first successor goes on straight, the second and third turn off at right angles, and
// reactions converging into a placed product are drawn backwards into it from a free side. Trees are
// stacked from top to bottom, 50 units apart.
#pragma once

#include <cstdint>
#include <vector>

#include "simulation/layout.h"

// Where a reaction's other nodes go, relative to its points, for each direction code: the enzyme
// from the middle, further substrates from the start point and further products from the end point
// (the dy steps are multiplied by the position 1, 2, ... of the substrate or product). Inhibitors
// take the enzyme's offset mirrored through the middle.
struct DirectionOffsets {
  int enzyme_dx, enzyme_dy;
  int substrate_dx, substrate_dy_step;
  int product_dx, product_dy_step;
};
extern const DirectionOffsets direction_offsets[4];

class LayoutPlacement {
 public:
  explicit LayoutPlacement(ModelLayout &layout) : layout_(layout) {}

  // Places every reaction, sorts the list into tree order and stacks the trees.
  void place();

  // Node and arc ids come from one sequence, which the writer goes on counting.
  std::uint32_t new_id() { return ++id_counter_; }
  std::uint32_t id_count() const { return id_counter_; }
  std::uint32_t node_count() const { return node_count_; }
  void add_nodes(std::int64_t n) { node_count_ = static_cast<std::uint32_t>(node_count_ + n); }
  std::int64_t leftmost_x() const { return leftmost_x_; }
  std::uint32_t tree_count() const { return tree_counter_; }

  void place_reactions(LayoutReaction *r, int direction, std::int64_t x, std::int64_t y,
                       LayoutReaction *stop);
  void place_single_reaction(LayoutReaction *r, int direction, std::int64_t &x, std::int64_t &y);
  void measure_reaction_extent(LayoutReaction *r);

 private:
  void place_tree(LayoutReaction *root);
  void converge(LayoutReaction *r, int direction, bool free[4], std::int64_t x, std::int64_t y);
  LayoutReaction *find_tree_root(LayoutReaction *p);
  void stack_trees();

  ModelLayout &layout_;
  std::uint32_t id_counter_ = 0;
  std::uint32_t node_count_ = 0;
  std::int64_t leftmost_x_ = 0;
  std::uint32_t tree_counter_ = 0;
  std::vector<LayoutReaction *> placed_;
  std::int64_t tree_top_ = 10000;
  std::int64_t tree_bottom_ = -10000;
};
