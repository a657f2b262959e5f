/*
 * Gives each reaction a direction, end points and node ids. place draws each unvisited root's tree
 * rightwards from the origin. place_reactions continues a reaction's first successor straight on
 * and turns the others aside, and converge brings other producers of its product into its end
 * point. Reactions no tree reached become their own trees, and stack_trees piles the trees
 * vertically. placed_, tree_top_ and tree_bottom_ hold the current tree; leftmost_x_ feeds the
 * writer's shift.
 */
#include "simulation/layout_placement.h"

#include <algorithm>

// Indexed by LayoutDirection; the writer and measure_reaction_extent read the same offsets, so
// measured extents match the drawn nodes.
const DirectionOffsets direction_offsets[4] = {
    {0, -50, 60, 30, -40, 30},   // right
    {0, -50, -60, 30, 40, 30},   // left
    {-100, 0, 40, 30, 40, -30},  // down
    {-100, 0, 40, -30, 40, 30},  // up
};

namespace {

// Directions tried, in order, for the branches of a reaction drawn in a direction; the one that
// points back is never used.
const int turn_order[4][3] = {
    {kLayoutDown, kLayoutUp, kLayoutRight},
    {kLayoutDown, kLayoutUp, kLayoutLeft},
    {kLayoutRight, kLayoutLeft, kLayoutDown},
    {kLayoutRight, kLayoutLeft, kLayoutUp},
};
const int back_direction[4] = {kLayoutLeft, kLayoutRight, kLayoutUp, kLayoutDown};

int first_free(int direction, const bool free[4]) {
  // For a reaction drawn right with right taken, down comes next, then up, then -1.
  for (int d : turn_order[direction])
    if (free[d]) return d;
  return -1;
}

}  // namespace

void LayoutPlacement::place() {
  std::vector<LayoutReaction *> &list = layout_.reactions();
  for (LayoutReaction *r : list) r->visited = false;
  tree_counter_ = 0;
  for (LayoutReaction *r : list) {
    if (r->root && !r->visited) place_tree(r);
  }
  // A reaction that no tree reached (it gained the root flag while an earlier tree was drawn, or
  // the converging search found no root leading to it) is drawn as a tree of its own, so that every
  // reaction has its points and node ids.
  for (LayoutReaction *r : list) {
    if (r->visited) continue;
    r->root = true;
    place_tree(r);
  }
  merge_sort_pointers(list, ModelLayout::compare_reactions_by_tree);
  stack_trees();
}

void LayoutPlacement::place_tree(LayoutReaction *root) {
  placed_.clear();
  // Start values that the tree's reactions narrow.
  tree_top_ = 10000;
  tree_bottom_ = -10000;
  place_reactions(root, kLayoutRight, 0, 0, nullptr);
  ++tree_counter_;
  // Each reaction of the tree, converged chains included, gets the tree's whole extent.
  for (LayoutReaction *r : placed_) {
    r->tree_top = tree_top_;
    r->tree_bottom = tree_bottom_;
  }
}

void LayoutPlacement::stack_trees() {
  std::vector<LayoutReaction *> &list = layout_.reactions();
  const LayoutReaction *first = nullptr;
  for (const LayoutReaction *r : list) {
    if (!ModelLayout::added_by_layout(*r)) {
      first = r;
      break;
    }
  }
  // The first tree's top moves to y 20, and each later top lands 50 below the previous bottom. For
  // example, a tree spanning -80 to 40 gets offset 100 (20 to 140), and a next tree from -50 gets
  // offset 240, so its top is at 190.
  std::int64_t offset = first ? 20 - first->tree_top : 20;
  std::int64_t previous_bottom = first ? first->tree_bottom : 0;
  std::uint32_t previous_tree = 0;
  for (LayoutReaction *r : list) {
    if (ModelLayout::added_by_layout(*r)) continue;
    if (r->tree != previous_tree) {
      offset += 50 + previous_bottom - r->tree_top;
      previous_bottom = r->tree_bottom;
    }
    r->y1 += offset;
    r->y2 += offset;
    previous_tree = r->tree;
  }
}

void LayoutPlacement::place_reactions(LayoutReaction *r, int d, std::int64_t x, std::int64_t y,
                                      LayoutReaction *stop) {
  if (r->visited) return;
  r->visited = true;
  r->tree = tree_counter_;
  place_single_reaction(r, d, x, y);
  // A start node preset by the parent is its end node, which the two reactions share; otherwise
  // fresh ids are taken and counted.
  if (!r->start_node) {
    r->start_node = new_id();
    ++node_count_;
  }
  if (!r->end_node) {
    r->end_node = new_id();
    ++node_count_;
  }
  // A converged chain ends at stop; stop's successors are not drawn from here.
  if (r == stop) return;
  bool free[4] = {true, true, true, true};
  free[back_direction[d]] = false;
  const std::vector<LayoutReaction *> &successors = r->successors;
  if (successors.empty()) return;

  LayoutReaction *s0 = successors[0];
  int next = d;
  // x and y now hold r's end point. If the first successor is already drawn, the next unvisited
  // one goes straight instead.
  if (!s0->visited) {
    free[d] = false;
    if (!s0->start_node) s0->start_node = r->end_node;
    place_reactions(s0, d, x, y, stop);
    next = first_free(d, free);
  }
  for (std::size_t i = 1; i < successors.size(); ++i) {
    LayoutReaction *s = successors[i];
    if (s->visited) continue;
    if (!s->start_node) s->start_node = r->end_node;
    free[next] = false;
    place_reactions(s, next, x, y, stop);
    next = first_free(d, free);
    if (next < 0) {
      // Successors left without a free side become roots that place draws as trees of their own.
      for (std::size_t j = i + 1; j < successors.size(); ++j) successors[j]->root = true;
      return;
    }
  }
  converge(r, d, free, x, y);
}

// The other reactions that make r's first product are drawn into r's end point (x, y), each at the
// end of its own chain, from the sides still free.
void LayoutPlacement::converge(LayoutReaction *r, int d, bool free[4], std::int64_t x, std::int64_t y) {
  // Producers of r's first product, each given a free side and r's end node. Its chain is drawn
  // back towards that side, starting path_length away: with side left, length 300 and end point
  // (500, 0), the chain runs rightwards from (200, 0).
  for (LayoutReaction *p : r->successors[0]->predecessors) {
    if (p->visited) continue;
    int c = first_free(d, free);
    if (c < 0) return;
    free[c] = false;
    p->end_node = r->end_node;
    // A producer with r's own first substrate only gets the shared end node.
    if (p->first_substrate() == r->first_substrate()) continue;
    LayoutReaction *t = find_tree_root(p);
    if (!t) {
      // With no root found, its ids are cleared so that it takes fresh ones when drawn.
      p->start_node = 0;
      p->end_node = 0;
      continue;
    }
    auto length = static_cast<std::int64_t>(ModelLayout::path_length(t, p, c));
    switch (c) {
      case kLayoutLeft:
        place_reactions(t, kLayoutRight, x - length, y, p);
        break;
      case kLayoutRight:
        place_reactions(t, kLayoutLeft, x + length, y, p);
        break;
      case kLayoutDown:
        place_reactions(t, kLayoutUp, x, y + length, p);
        break;
      default:
        place_reactions(t, kLayoutDown, x, y - length, p);
        break;
    }
  }
}

// The first unplaced root, in list order, from which p can be reached; the path is flagged on_path.
LayoutReaction *LayoutPlacement::find_tree_root(LayoutReaction *p) {
  for (LayoutReaction *t : layout_.reactions()) {
    if (!t->root || t->visited) continue;
    if (t == p) return t;
    // searched persists across calls, so a root already searched is skipped.
    if (t->searched) continue;
    t->searched = true;
    const std::vector<LayoutReaction *> &successors = t->successors;
    if (successors.empty()) continue;
    if (successors[0] == p) {
      p->on_path = true;
      return t;
    }
    // p is sought as a successor of t or beyond a successor via reaches_reaction, and the flags
    // set here are the path path_length follows.
    for (std::size_t i = 0; i < successors.size(); ++i) {
      LayoutReaction *u = successors[i];
      if (u->searched) continue;
      u->searched = true;
      for (LayoutReaction *v : u->successors) {
        if (ModelLayout::reaches_reaction(v, p)) {
          v->on_path = true;
          u->on_path = true;
          return t;
        }
      }
      if (i + 1 < successors.size() && successors[i + 1] == p) {
        p->on_path = true;
        return t;
      }
    }
  }
  return nullptr;
}

void LayoutPlacement::place_single_reaction(LayoutReaction *r, int d, std::int64_t &x, std::int64_t &y) {
  r->direction = d;
  r->x1 = x;
  r->y1 = y;
  const auto step = static_cast<std::int64_t>(ModelLayout::node_spacing(*r, d));
  r->x2 = x;
  r->y2 = y;
  switch (d) {
    case kLayoutRight:
      r->x2 = x + step;
      break;
    case kLayoutLeft:
      r->x2 = x - step;
      // Only a leftward step ends left of its start.
      leftmost_x_ = std::min(leftmost_x_, r->x2);
      break;
    case kLayoutDown:
      r->y2 = y + step;
      break;
    default:
      r->y2 = y - step;
      break;
  }
  measure_reaction_extent(r);
  placed_.push_back(r);
  // The end point is passed back for the successors to start from.
  x = r->x2;
  y = r->y2;
}

void LayoutPlacement::measure_reaction_extent(LayoutReaction *r) {
  std::int64_t top = std::min(r->y1, r->y2);
  std::int64_t bottom = std::max(r->y1, r->y2);
  auto widen = [&top, &bottom](std::int64_t y) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  };
  const DirectionOffsets &o = direction_offsets[r->direction];
  const std::int64_t middle = (r->y1 + r->y2) / 2;
  // A mass-action reaction has no enzyme node to make room for.
  if (r->model->enzyme) widen(middle + o.enzyme_dy);
  // All inhibitor nodes share one mirrored point, so one widening covers them.
  if (!r->inhibitors.empty()) widen(middle - o.enzyme_dy);
  for (std::size_t k = 1; k < r->model->substrates.size(); ++k)
    widen(r->y1 + static_cast<std::int64_t>(k) * o.substrate_dy_step);
  for (std::size_t k = 1; k < r->model->products.size(); ++k)
    widen(r->y2 + static_cast<std::int64_t>(k) * o.product_dy_step);
  // This per-reaction extent stands until place_tree replaces it with the tree's.
  r->tree_top = top;
  r->tree_bottom = bottom;
  tree_top_ = std::min(tree_top_, top);
  tree_bottom_ = std::max(tree_bottom_, bottom);
}
