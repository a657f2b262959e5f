// Automatic layout of an imported model, first stage: the reactions become a forest. Reactions that
// follow one another (the first product of one is the first substrate of the next) are linked,
// chains that start from the same species get a common grouping reaction, and every reaction gets
// its connected component and its depth level. The placement (layout_placement.h) then draws the
// forest tree by tree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/model_records.h"

// Direction codes of a placed reaction.
enum LayoutDirection : int { kLayoutRight = 0, kLayoutLeft = 1, kLayoutDown = 2, kLayoutUp = 3 };

// The layout's view of one ModelReaction. Coordinates are 64-bit: step lengths grow with name
// lengths, which the language does not bound, so a long chain of long names must not overflow.
struct LayoutReaction {
  ModelReaction *model = nullptr;
  // Reactions whose first substrate is this reaction's first product, and the reverse.
  std::vector<LayoutReaction *> successors;
  std::vector<LayoutReaction *> predecessors;
  // Inhibitors of this reaction's enzyme, with their constants in mM.
  std::vector<ModelSpecies *> inhibitors;
  std::vector<float> inhibition_constants;
  std::uint32_t component = 0;
  int direction = kLayoutRight;
  bool visited = false;
  bool on_path = false;
  bool searched = false;
  bool root = false;
  std::uint32_t depth = 0;
  std::uint32_t tree = 0;
  std::int64_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  std::uint32_t start_node = 0, end_node = 0;
  std::int64_t tree_top = 0, tree_bottom = 0;

  ModelSpecies *first_substrate() const { return model->substrates.front(); }
  ModelSpecies *first_product() const { return model->products.front(); }
  std::uint32_t sequence() const { return model->sequence; }
};

class ModelLayout {
 public:
  // One layout record per reaction of import_tables, in their list order.
  ModelLayout();

  // Links, groups, components, depth levels and the final order. False after "Too many reactions"
  // or "Species hashtable full" (shown on the status line).
  bool layout_model();

  // The reaction list in its current order (grouping reactions included once added).
  std::vector<LayoutReaction *> &reactions() { return list_; }
  std::uint32_t component_size(std::uint32_t component) const {
    return component < component_sizes_.size() ? component_sizes_[component] : 0;
  }
  std::uint32_t component_count() const { return static_cast<std::uint32_t>(component_sizes_.size()); }
  // Number of grouping reactions the layout appended.
  std::uint32_t added_reactions() const { return added_; }
  static bool added_by_layout(const LayoutReaction &r) {
    return r.sequence() >= import_tables.added_boundary;
  }

  // Step length of a reaction drawn in a direction.
  static std::uint64_t node_spacing(const LayoutReaction &r, int direction);
  // Finds a path of successors from r to target, flagging it with on_path; each reaction is searched
  // at most once per layout.
  static bool reaches_reaction(LayoutReaction *r, LayoutReaction *target);
  // Distance between from's start and to's end along a path flagged by reaches_reaction.
  static std::uint64_t path_length(LayoutReaction *from, LayoutReaction *to, int direction);

  // Comparators: negative when a goes first.
  int compare_reactions_by_depth(const LayoutReaction *a, const LayoutReaction *b) const;
  static int compare_reactions_by_source(const LayoutReaction *a, const LayoutReaction *b);
  static int compare_reactions_by_component(const LayoutReaction *a, const LayoutReaction *b);
  static int compare_reactions_by_tree(const LayoutReaction *a, const LayoutReaction *b);

 private:
  void link_reactions();
  void find_sources_and_inhibitors();
  bool add_grouping_reactions();
  LayoutReaction *make_grouping_reaction(ModelSpecies *shared);
  void find_components();
  void mark_component(LayoutReaction *r);
  void measure_depths();
  std::uint32_t layout_depths(LayoutReaction *r);
  void sort_by_depth(std::vector<LayoutReaction *> &items);

  std::vector<std::unique_ptr<LayoutReaction>> owned_;
  std::vector<LayoutReaction *> list_;
  std::vector<std::uint32_t> component_sizes_;
  std::uint32_t added_ = 0;
  ModelSpecies *foo_ = nullptr;
  ModelSpecies *enz_ = nullptr;
  // Reactions flagged visited by the current depth walk, so that only they are cleared.
  std::vector<LayoutReaction *> walked_;
  std::vector<LayoutReaction *> scratch_;
};

// Stable top-down merge sort: the first half (count/2 elements) and the rest are sorted, then
// merged taking the first run's element whenever the comparator answers zero or less.
template <typename T, typename Compare>
void merge_sort_pointers(T **items, std::size_t count, Compare compare, T **scratch) {
  if (count < 2) return;
  std::size_t half = count / 2;
  merge_sort_pointers(items, half, compare, scratch);
  merge_sort_pointers(items + half, count - half, compare, scratch);
  std::size_t i = 0, j = half, k = 0;
  while (i < half && j < count) scratch[k++] = compare(items[i], items[j]) <= 0 ? items[i++] : items[j++];
  while (i < half) scratch[k++] = items[i++];
  while (j < count) scratch[k++] = items[j++];
  for (k = 0; k < count; ++k) items[k] = scratch[k];
}

template <typename T, typename Compare>
void merge_sort_pointers(std::vector<T *> &items, Compare compare) {
  if (items.size() < 2) return;
  std::vector<T *> scratch(items.size());
  merge_sort_pointers(items.data(), items.size(), compare, scratch.data());
}
