/*
 * Builds the forest that the placement draws. The constructor wraps each imported reaction in a
 * LayoutReaction. layout_model then runs fixed steps: link reactions through their first products
 * and substrates, mark roots and collect inhibitors, group roots that share a first substrate,
 * split the reactions into components, measure depths and sort deepest first. Each step reads
 * flags the one before set. The component and depth walks both use visited, so measure_depths
 * clears it first.
 */
#include "simulation/layout.h"

#include <algorithm>


namespace {

// Reactions by the slot of a species: the graph and the grouping look reactions up by their first
// substrate instead of comparing every pair.
using SlotIndex = std::vector<std::vector<LayoutReaction *>>;

// compare_down puts the larger value first, compare_up the smaller.
int compare_down(std::uint64_t a, std::uint64_t b) { return a > b ? -1 : a < b ? 1 : 0; }
int compare_up(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// A missing species, such as a mass-action reaction's enzyme, counts as length 0.
std::uint64_t name_length(const ModelSpecies *s) { return s ? s->name.size() : 0; }

}  // namespace

ModelLayout::ModelLayout() {
  for (auto &m : import_tables.reactions) {
    owned_.push_back(std::make_unique<LayoutReaction>());
    owned_.back()->model = m.get();
    list_.push_back(owned_.back().get());
  }
}

bool ModelLayout::layout_model() {
  if (list_.empty()) return true;
  link_reactions();
  find_sources_and_inhibitors();
  // A run needs two reactions, and the source sort makes runs of one first substrate adjacent.
  if (list_.size() >= 2) {
    merge_sort_pointers(list_, compare_reactions_by_source);
    if (!add_grouping_reactions()) return false;
  }
  find_components();
  measure_depths();
  merge_sort_pointers(list_, [this](const LayoutReaction *a, const LayoutReaction *b) {
    return compare_reactions_by_depth(a, b);
  });
  return true;
}

void ModelLayout::link_reactions() {
  SlotIndex by_substrate(kImportNameSlots);
  for (LayoutReaction *r : list_) by_substrate[r->first_substrate()->slot].push_back(r);
  for (LayoutReaction *a : list_) {
    // Only first products are marked produced, and the root test reads this.
    a->first_product()->produced = 1;
    // With r1 A→B and r2 B→C, r1 gets successor r2 and r2 predecessor r1, in list order; a
    // reaction never becomes its own successor.
    for (LayoutReaction *b : by_substrate[a->first_product()->slot]) {
      if (b == a) continue;
      a->successors.push_back(b);
      b->predecessors.push_back(a);
    }
  }
}

void ModelLayout::find_sources_and_inhibitors() {
  std::vector<std::vector<const EnzymeInhibition *>> by_enzyme(kImportNameSlots);
  for (const auto &i : import_tables.inhibitions) by_enzyme[i->enzyme->slot].push_back(i.get());
  for (LayoutReaction *r : list_) {
    // A species made only as a second product still leaves its consumer a root.
    r->root = !r->first_substrate()->produced;
    if (!r->model->enzyme) continue;
    // Every inhibition of the enzyme is copied in import order, so reactions sharing an enzyme
    // share its inhibitors.
    for (const EnzymeInhibition *i : by_enzyme[r->model->enzyme->slot]) {
      r->inhibitors.push_back(i->inhibitor);
      r->inhibition_constants.push_back(i->constant);
    }
  }
}

LayoutReaction *ModelLayout::make_grouping_reaction(ModelSpecies *shared) {
  if (import_tables.reactions.size() > kImportMaxReactions) {
    import_fail("Too many reactions");
    return nullptr;
  }
  // Both species are looked up once and cached; a failed lookup ends the layout.
  if (!foo_) {
    int foo = import_species_lookup4("foo");
    int enz = foo < 0 ? -1 : import_species_lookup4("enz");
    if (foo < 0 || enz < 0) {
      import_fail("Species hashtable full");
      return nullptr;
    }
    foo_ = import_tables.slots[foo];
    enz_ = import_tables.slots[enz];
  }
  auto m = std::make_unique<ModelReaction>();
  m->substrates.push_back(foo_);
  m->products.push_back(shared);
  m->enzyme = enz_;
  m->michaelis.push_back(0.0f);
  m->sequence = ++import_tables.sequence;
  // Grouping reactions take the next sequence numbers, so the first one's number, kept as
  // added_boundary, marks every later one as added_by_layout.
  if (added_ == 0) import_tables.added_boundary = m->sequence;
  ++added_;
  owned_.push_back(std::make_unique<LayoutReaction>());
  LayoutReaction *g = owned_.back().get();
  g->model = m.get();
  g->root = true;
  import_tables.reactions.push_back(std::move(m));
  list_.push_back(g);
  return g;
}

// Every run of two or more source reactions with the same first substrate (adjacent after the
// source sort) goes under one grouping reaction whose product is that substrate.
bool ModelLayout::add_grouping_reactions() {
  // n is read before the walk, so grouping reactions appended during it are not visited.
  const std::size_t n = list_.size();
  LayoutReaction *group = nullptr;
  auto join = [&group](LayoutReaction *p) {
    p->root = false;
    group->successors.push_back(p);
    p->predecessors.push_back(group);
  };
  bool walked_to_end = true;
  // After the source sort the roots come first. For [r3(A), r1(A), r2(B), r4 not a root]: at r1 a
  // group for A is made and r3 joins; at r2, r1 joins and the group closes; at r4 the walk stops.
  for (std::size_t i = 1; i < n; ++i) {
    LayoutReaction *c = list_[i];
    LayoutReaction *p = list_[i - 1];
    if (c->root && c->first_substrate() == p->first_substrate()) {
      if (!group) {
        group = make_grouping_reaction(p->first_substrate());
        if (!group) return false;
      }
      join(p);
    } else if (c->root) {
      if (group) {
        join(p);
        group = nullptr;
      }
    } else {
      if (!group) {
        walked_to_end = false;
        break;
      }
      join(p);
      group = nullptr;
    }
  }
  // A run reaching the list's end has no next element to close it, so its last member joins here.
  if (walked_to_end && group) join(list_[n - 1]);
  return true;
}

void ModelLayout::mark_component(LayoutReaction *start) {
  // The component is the last entry of component_sizes_, so the caller pushes a zero first.
  const std::uint32_t component = static_cast<std::uint32_t>(component_sizes_.size() - 1);
  // The marking reaches the same reactions in any order, so an explicit stack replaces the
  // recursion that could run as deep as the longest chain.
  std::vector<LayoutReaction *> stack{start};
  while (!stack.empty()) {
    LayoutReaction *r = stack.back();
    stack.pop_back();
    if (r->visited) continue;
    r->visited = true;
    ++component_sizes_[component];
    r->component = component;
    // Links are followed both ways; pushing in reverse pops in list order.
    for (auto it = r->predecessors.rbegin(); it != r->predecessors.rend(); ++it) stack.push_back(*it);
    for (auto it = r->successors.rbegin(); it != r->successors.rend(); ++it) stack.push_back(*it);
  }
}

void ModelLayout::find_components() {
  component_sizes_.clear();
  // Roots by first substrate in list order, with their positions, for "later roots of the same
  // substrate".
  SlotIndex roots_by_substrate(kImportNameSlots);
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->root) roots_by_substrate[list_[i]->first_substrate()->slot].push_back(list_[i]);
  }
  for (std::size_t i = 0; i < list_.size(); ++i) {
    LayoutReaction *r = list_[i];
    if (!r->root || r->visited) continue;
    component_sizes_.push_back(0);
    mark_component(r);
    bool later = false;
    // Later roots with the same first substrate join this component.
    for (LayoutReaction *s : roots_by_substrate[r->first_substrate()->slot]) {
      if (s == r) {
        later = true;
        continue;
      }
      if (later && s->root && !s->visited) mark_component(s);
    }
  }
  // Reactions no root reaches lie on source-less cycles such as A→B, B→A; the first becomes a new
  // root.
  for (LayoutReaction *r : list_) {
    if (r->visited) continue;
    r->root = true;
    component_sizes_.push_back(0);
    mark_component(r);
  }
}

void ModelLayout::measure_depths() {
  for (LayoutReaction *r : list_) r->visited = false;
  for (LayoutReaction *r : list_) {
    if (!r->root) continue;
    r->depth = layout_depths(r);
    // Each root is measured on its own.
    for (LayoutReaction *w : walked_) w->visited = false;
    walked_.clear();
  }
}

std::uint32_t ModelLayout::layout_depths(LayoutReaction *r) {
  r->visited = true;
  walked_.push_back(r);
  // Depth is one more than the deepest successor: r1→r2→r3 gives 3, 2 and 1. A successor already
  // visited in this walk is set to 1 and counts as 2, which ends a cycle.
  std::uint32_t d = 1;
  for (LayoutReaction *s : r->successors) {
    if (!s->visited) {
      s->depth = layout_depths(s);
      d = std::max(d, s->depth + 1);
    } else {
      s->depth = 1;
      d = std::max(d, 2u);
    }
  }
  // Deepest first decides which successor the placement continues straight.
  if (r->successors.size() >= 2) sort_by_depth(r->successors);
  return d;
}

// Every root's walk sorts the successor lists it meets again; a list already in order stays as
// the stable sort would leave it, without the sort.
void ModelLayout::sort_by_depth(std::vector<LayoutReaction *> &items) {
  auto compare = [this](const LayoutReaction *a, const LayoutReaction *b) {
    return compare_reactions_by_depth(a, b);
  };
  bool sorted = true;
  for (std::size_t i = 1; sorted && i < items.size(); ++i) sorted = compare(items[i - 1], items[i]) <= 0;
  if (sorted) return;
  scratch_.resize(items.size());
  merge_sort_pointers(items.data(), items.size(), compare, scratch_.data());
}

std::uint64_t ModelLayout::node_spacing(const LayoutReaction &r, int direction) {
  if (direction == kLayoutDown || direction == kLayoutUp) return 155;
  const ModelReaction &m = *r.model;
  // Horizontal steps are the larger of 100 (200 with several substrates or products) and 6 per
  // enzyme character, plus 4 per character of the first substrate and first product. For example,
  // 10, 3 and 3 characters give max(60, 100) + 24 = 124.
  std::uint64_t base = m.substrates.size() >= 2 || m.products.size() >= 2 ? 200 : 100;
  return std::max(6 * name_length(m.enzyme), base) +
         4 * (name_length(r.first_substrate()) + name_length(r.first_product()));
}

bool ModelLayout::reaches_reaction(LayoutReaction *r, LayoutReaction *target) {
  if (r == target) return true;
  // searched is never cleared here, so each reaction is entered once.
  if (r->searched) return false;
  r->searched = true;
  for (LayoutReaction *s : r->successors) {
    if (reaches_reaction(s, target)) {
      // On success every reaction after r on the path, the target included, is flagged, but r
      // itself is not.
      s->on_path = true;
      return true;
    }
  }
  return false;
}

std::uint64_t ModelLayout::path_length(LayoutReaction *from, LayoutReaction *to, int direction) {
  if (from == to) return node_spacing(*to, direction);
  if (from->first_substrate() == to->first_product()) return 0;
  std::uint64_t length = 0;
  LayoutReaction *current = from;
  for (;;) {
    // Each step adds the spacing of the reaction it leaves and clears the flag it follows. For
    // t→u→p with u and p flagged, the result is spacing(t) + spacing(u) + spacing(p); a reaction
    // whose first substrate is to's first product ends the walk without its own spacing.
    length += node_spacing(*current, direction);
    LayoutReaction *next = nullptr;
    for (LayoutReaction *s : current->successors) {
      if (s->on_path) {
        next = s;
        break;
      }
    }
    // The flags ran out before the target: the path found is as long as it got.
    if (!next) return length;
    next->on_path = false;
    current = next;
    if (current == to) return length + node_spacing(*to, direction);
    if (current->first_substrate() == to->first_product()) return length;
  }
}

int ModelLayout::compare_reactions_by_depth(const LayoutReaction *a, const LayoutReaction *b) const {
  // Deeper first, then larger component, then later sequence.
  if (int c = compare_down(a->depth, b->depth)) return c;
  if (int c = compare_down(component_size(a->component), component_size(b->component))) return c;
  return compare_down(a->sequence(), b->sequence());
}

int ModelLayout::compare_reactions_by_source(const LayoutReaction *a, const LayoutReaction *b) {
  // The root flag sits above bit 16, so with slots below 65536 roots go first; larger slots come
  // first, and ties go to later sequences.
  std::int64_t key_a = (static_cast<std::int64_t>(a->root) << 16) + a->first_substrate()->slot;
  std::int64_t key_b = (static_cast<std::int64_t>(b->root) << 16) + b->first_substrate()->slot;
  if (key_a != key_b) return key_b > key_a ? 1 : -1;
  return compare_down(a->sequence(), b->sequence());
}

int ModelLayout::compare_reactions_by_component(const LayoutReaction *a, const LayoutReaction *b) {
  if (int c = compare_up(a->component, b->component)) return c;
  return compare_up(a->sequence(), b->sequence());
}

int ModelLayout::compare_reactions_by_tree(const LayoutReaction *a, const LayoutReaction *b) {
  if (int c = compare_up(a->tree, b->tree)) return c;
  return compare_up(a->sequence(), b->sequence());
}
