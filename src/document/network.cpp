// The network container: its arrays, membership and id index, copies, destruction, sizes and fog.
#include "document/network.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "document/line.h"

namespace {
// A network copy in progress, nested label networks included. Each original element points at its
// copy through its scratch link (no lookup table: the copy touches each element once), so that the
// outermost copy can copy the arcs' ends and every other reference; the links are put back after.
struct CopySession {
  // Each network constructed under this session, nested label networks included; copy_of accepts a
  // scratch link only when the copy it points at lives in one of them.
  std::vector<const Network *> made;                       // the networks this copy made
  // Each original with the scratch link it had before map, so that finish can put it back.
  std::vector<std::pair<GraphBase *, GraphBase *>> saved;  // original and its link before
  // Original and copy of each node, kept so that finish can point each copy at the copies of its
  // compartment and leader.
  std::vector<std::pair<const Node *, Node *>> nodes;
  // Arc copies stay off their source nodes until finish knows their destinations; an arc may point
  // at an element copied later, or in a nested network.
  std::vector<Arque *> arcs;  // copies, not yet linked, in node order

  void map(const GraphBase *original, GraphBase *copy) {
    // The originals reach the session as const, but their scratch link has to be written; it is
    // restored in finish.
    auto *element = const_cast<GraphBase *>(original);
    saved.push_back({element, element->scratch});
    element->scratch = copy;
  }

  // The copy of an element, null when it was not copied (its link may then belong to another
  // operation in progress).
  GraphBase *copy_of(const GraphBase *original) const {
    GraphBase *copy = original ? original->scratch : nullptr;
    if (!copy) return nullptr;
    const Network *home = nullptr;
    // The copy's home network comes from its kind. An arc whose copy has no source keeps a null
    // home, which is never in made, so copy_of returns null for it.
    switch (copy->kind()) {
      case kind_node:
        home = static_cast<Node *>(copy)->owner();
        break;
      case kind_arque:
        if (Node *source = static_cast<Arque *>(copy)->source()) home = source->owner();
        break;
      case kind_compart:
        home = static_cast<Compart *>(copy)->network();
        break;
      default:
        return nullptr;
    }
    // A link to an element outside this session's networks belongs to some other operation and
    // counts as no copy.
    return std::find(made.begin(), made.end(), home) != made.end() ? copy : nullptr;
  }

  void finish() {
    std::vector<GraphBase *> targets(arcs.size());
    bool missing = false;
    // Destinations are resolved first for all copies, so the pass below can see which ones failed.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      targets[i] = copy_of(arcs[i]->destination());
      missing = missing || !targets[i];
    }
    // An arc whose destination was not copied (or is an arc left out) is left out too; a copy left
    // out is marked by a link to itself.
    for (bool changed = missing; changed;) {
      changed = false;
      for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (arcs[i]->scratch) continue;
        if (!targets[i] || targets[i]->scratch) {
          arcs[i]->scratch = arcs[i];
          changed = true;
        }
      }
    }
    // Marked copies are deleted. The rest get their destination and only then join their source
    // node, so no node ever holds an arc with an unresolved end.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      Arque *copy = arcs[i];
      if (copy->scratch) {
        delete copy;
        continue;
      }
      copy->set_destination(targets[i]);
      copy->source()->append_arc(copy);
    }
    for (auto &entry : nodes) {
      // A compartment or leader that was not copied maps to null, so a copy never points back into
      // the original network.
      entry.second->set_compartment(static_cast<Compart *>(copy_of(entry.first->compartment())));
      entry.second->set_leader(static_cast<Node *>(copy_of(entry.first->leader())));
    }
    // Reverse order: if an element was mapped twice, its first saved link, the one from before
    // this session, is restored last and wins.
    for (auto at = saved.rbegin(); at != saved.rend(); ++at) at->first->scratch = at->second;
  }
};
// The session of the outermost network copy on this thread. A Network copied while another copy is
// in progress joins that session instead of starting its own.
thread_local CopySession *active_copy = nullptr;
}  // namespace

Network::Network() {
  colour = 255;
  font = 6;
}

Network::Network(const Network &other)
    : Char(other), align(other.align), multi_conc_species_(other.multi_conc_species_) {
  for (int i = 0; i < 4; ++i) view[i] = other.view[i];
  CopySession local;
  bool outermost = active_copy == nullptr;
  // Only the outermost constructor owns the session; nested copies add their networks and elements
  // to it and leave finish to it.
  if (outermost) active_copy = &local;
  CopySession &session = *active_copy;
  session.made.push_back(this);
  for (Compart *compartment : other.compartments_) {
    Compart *copy = new Compart(*compartment, this);
    append_compartment(copy);
    session.map(compartment, copy);
  }
  nodes_.reserve(other.nodes_.size());
  for (Node *node : other.nodes_) {
    Node *copy = new Node(*node);
    copy->parent = this;
    add_node(copy);
    session.map(node, copy);
    session.nodes.push_back({node, copy});
    for (Arque *arc : node->arcs_) {
      // Unlinked arcs are not copied at all.
      if (!arc->linked()) continue;
      Arque *arc_copy = new Arque(*arc, copy);
      session.map(arc, arc_copy);
      session.arcs.push_back(arc_copy);
    }
  }
  if (outermost) {
    // Cleared before finish so the thread holds no pointer to this stack-held session once the
    // constructor returns. finish then resolves ends across every network made, nested ones
    // included.
    active_copy = nullptr;
    local.finish();
  }
}

Network::~Network() {
  // From here on, enter, leave and the drop_ methods only mark elements instead of editing the
  // arrays. The loops also run over copies, so whatever a destructor does to the arrays cannot
  // disturb them.
  destroying_ = true;
  std::vector<Compart *> compartments = compartments_;
  for (Compart *compartment : compartments) delete compartment;
  compartments_.clear();
  std::vector<Node *> nodes = nodes_;
  for (Node *node : nodes) delete node;
  nodes_.clear();
  hits_.clear();
}

Char *Network::clone(Char *new_parent) {
  Network *copy = new Network(*this);
  copy->parent = new_parent;
  return copy;
}

// Membership and ids.

void Network::enter(GraphBase *element) {
  // The member set and the id index are each updated only if already built; otherwise they are
  // built in full on first use.
  if (destroying_) return;
  if (members_built_) members_[element] = 1;
  if (indexed_) index_add(element);
}

void Network::leave(GraphBase *element) {
  if (destroying_) return;
  if (members_built_) members_.erase(element);
  if (indexed_) index_remove(element, element->id());
}

void Network::enter_node(Node *node) {
  enter(node);
  for (Arque *arc : node->arcs_)
    if (arc->linked()) enter(arc);
  // A node carrying a label network makes the nested list stale; it is rebuilt on the next
  // find_id.
  if (node->label && node->label->kind() == kind_network) nested_valid_ = false;
}

void Network::leave_node(Node *node) {
  leave(node);
  for (Arque *arc : node->arcs_)
    if (arc->linked()) leave(arc);
  // in_nested_ also covers a node whose label was a network when the list was built but has
  // changed since.
  if (node->in_nested_ || (node->label && node->label->kind() == kind_network)) nested_valid_ = false;
}

void Network::build_members() const {
  members_.clear();
  for (Compart *compartment : compartments_) members_[compartment] = 1;
  for (Node *node : nodes_) {
    members_[node] = 1;
    for (Arque *arc : node->arcs_)
      if (arc->linked()) members_[arc] = 1;
  }
  members_built_ = true;
}

// The member set is built lazily, on the first query after it was invalidated.
bool Network::contains(const void *element) const {
  if (!members_built_) build_members();
  return members_.find(element) != nullptr;
}

// Orders elements as scan_for_id visits them: node order N gives (N,0,0), and its arcs
// (N,1,position) follow it. Compartments come last as (INT64_MAX,2,index).
std::tuple<std::int64_t, int, int> Network::scan_key(const GraphBase *element) const {
  switch (element->kind()) {
    case kind_node:
      return {static_cast<const Node *>(element)->order_, 0, 0};
    case kind_arque: {
      const Arque *arc = static_cast<const Arque *>(element);
      return {arc->source()->order_, 1, arc->source()->arc_position(arc)};
    }
    default: {
      auto at = std::find(compartments_.begin(), compartments_.end(), element);
      return {INT64_MAX, 2, static_cast<int>(at - compartments_.begin())};
    }
  }
}

void Network::build_id_index() {
  ids_.clear();
  auto add = [this](GraphBase *element) {
    IdEntry &entry = ids_[element->id()];
    // Elements are added in scan order, so first is the earliest holder of each id; count keeps
    // track of duplicates.
    if (entry.count++ == 0) entry.first = element;
  };
  for (Node *node : nodes_) {
    add(node);
    for (Arque *arc : node->arcs_)
      if (arc->linked()) add(arc);
  }
  for (Compart *compartment : compartments_) add(compartment);
  indexed_ = true;
}

void Network::index_add(GraphBase *element) {
  IdEntry &entry = ids_[element->id()];
  if (entry.count++ == 0) {
    entry.first = element;
  } else if (entry.first && scan_key(element) < scan_key(entry.first)) {
    entry.first = element;
  }
}

// Takes the id as a separate argument so that id_changed can remove an entry under the element's
// old id.
void Network::index_remove(GraphBase *element, std::int32_t id) {
  IdEntry *entry = ids_.find(id);
  if (!entry) return;
  // An id is erased when its last holder leaves. If other holders remain but the earliest left,
  // first is cleared and no scan happens now.
  if (--entry->count <= 0) {
    ids_.erase(id);
  } else if (entry->first == element) {
    entry->first = nullptr;  // found again by a scan when next asked for
  }
}

// Does nothing until the index exists, and nothing during destruction.
void Network::id_changed(GraphBase *element, std::int32_t old_id) {
  if (!indexed_ || destroying_) return;
  index_remove(element, old_id);
  index_add(element);
}

// Visits elements in the same order scan_key ranks them, so it returns the earliest holder of the
// id.
GraphBase *Network::scan_for_id(std::int32_t id) const {
  for (Node *node : nodes_) {
    if (node->id() == id) return node;
    for (Arque *arc : node->arcs_)
      if (arc->linked() && arc->id() == id) return arc;
  }
  for (Compart *compartment : compartments_)
    if (compartment->id() == id) return compartment;
  return nullptr;
}

// The old list may name nodes that are gone: it is dropped without being read.
void Network::rebuild_nested() {
  // nested_ follows nodes_, which is kept in ascending order_; find_in_nested stops at the first
  // node past its limit and depends on that order.
  nested_.clear();
  for (Node *node : nodes_) {
    node->in_nested_ = node->label && node->label->kind() == kind_network;
    if (node->in_nested_) nested_.push_back(node);
  }
  nested_valid_ = true;
}

GraphBase *Network::find_in_nested(std::int32_t id, std::int64_t before_order) {
  for (Node *node : nested_) {
    // Only label networks scanned before the local match are searched; a node's own label network
    // comes after that node and its arcs.
    if (node->order_ >= before_order) break;
    // Skips a node whose label is no longer a network since the list was built.
    if (!node->label || node->label->kind() != kind_network) continue;
    if (GraphBase *found = static_cast<Network *>(node->label.get())->find_id(id)) return found;
  }
  return nullptr;
}

GraphBase *Network::find_id(std::int32_t id) {
  if (!indexed_) build_id_index();
  GraphBase *found = nullptr;
  if (IdEntry *entry = ids_.find(id)) {
    if (!entry->first) entry->first = scan_for_id(id);
    found = entry->first;
  }
  if (!nested_valid_) rebuild_nested();
  // Scan order: a node, its arcs, then the network of its label; compartments last.
  if (!nested_.empty()) {
    // Example: id 7 held here by a compartment and inside the label network of node order 3. The
    // limit is INT64_MAX, so the nested hit is returned, as a full scan would reach it first.
    std::int64_t limit = found ? std::get<0>(scan_key(found)) : INT64_MAX;
    if (GraphBase *inner = find_in_nested(id, limit)) return inner;
  }
  if (found) return found;
  // A label network installed without telling the network: look once more.
  rebuild_nested();
  return find_in_nested(id, INT64_MAX);
}

// Appending and removing.

void Network::add_node(Node *node) {
  if (!node) return;
  // order_ 0 or above means the node is in some network; it leaves its current network before
  // joining this one, and re-adding it here does nothing.
  if (node->order_ >= 0) {
    if (node->owner_ == this) return;
    node->owner_->remove_node(node);
  }
  node->owner_ = this;
  // Strictly increasing keys keep nodes_ sorted by order_, which remove_node and find_in_nested
  // depend on.
  node->order_ = next_order_++;
  nodes_.push_back(node);
  enter_node(node);
  set_layout_dirty();
}

void Network::remove_node(Node *node) {
  if (!node || node->owner_ != this || node->order_ < 0) return;
  leave_node(node);
  // The array is in order of the nodes' order keys: a binary search finds the entry.
  auto at = std::lower_bound(nodes_.begin(), nodes_.end(), node->order_,
                             [](const Node *each, std::int64_t order) { return each->order_ < order; });
  if (at != nodes_.end() && *at == node) nodes_.erase(at);
  node->order_ = -1;
  node->owner_ = nullptr;
  node->in_nested_ = false;
  // Clears the drag and hit references so they cannot point at a node that has left.
  if (drag_node == node) drag_node = nullptr;
  remove_hit(node);
  set_layout_dirty();
}

void Network::drop_node(Node *node) {
  // During destruction the node is only marked as out; the arrays are cleared by the destructor.
  if (destroying_) {
    node->order_ = -1;
    return;
  }
  remove_node(node);
}

void Network::remove_hit(Node *node) {
  if (!node->hit_) return;
  node->hit_ = 0;
  auto at = std::find(hits_.begin(), hits_.end(), node);
  if (at == hits_.end()) return;
  int position = static_cast<int>(at - hits_.begin());
  hits_.erase(at);
  // Keeps current_hit on the same node. Example: hits [a,b,c], current 2 (c); removing a leaves
  // current 1, still c. Removing c itself leaves no current hit.
  if (position < current_hit)
    --current_hit;
  else if (position == current_hit)
    current_hit = -1;
}

void Network::append_compartment(Compart *compartment) {
  // in_array_ guards against adding a compartment twice or while it sits in another network.
  if (!compartment || compartment->in_array_) return;
  compartment->network_ = this;
  compartment->in_array_ = true;
  compartments_.push_back(compartment);
  enter(compartment);
  set_layout_dirty();
}

void Network::remove_compartment(Compart *compartment) {
  if (!compartment || !compartment->in_array_ || compartment->network_ != this) return;
  auto at = std::find(compartments_.begin(), compartments_.end(), compartment);
  if (at == compartments_.end()) return;
  leave(compartment);
  compartments_.erase(at);
  // Releases the array's storage once the last compartment is gone.
  if (compartments_.empty()) compartments_.shrink_to_fit();
  compartment->in_array_ = false;
  compartment->network_ = nullptr;
  set_layout_dirty();
}

void Network::drop_compartment(Compart *compartment) {
  if (destroying_) {
    compartment->in_array_ = false;
    return;
  }
  remove_compartment(compartment);
}

void Network::take_elements(Network &other) {
  if (&other == this) return;
  // Both arrays are moved out, and each element leaves other's member set and index before it is
  // added here.
  std::vector<Compart *> compartments = std::move(other.compartments_);
  other.compartments_.clear();
  for (Compart *compartment : compartments) {
    other.leave(compartment);
    compartment->in_array_ = false;
  }
  std::vector<Node *> nodes = std::move(other.nodes_);
  other.nodes_.clear();
  for (Node *node : nodes) {
    other.leave_node(node);
    // order_ -1 lets add_node take the node without calling other.remove_node on it.
    node->order_ = -1;
    node->hit_ = 0;
  }
  other.hits_.clear();
  other.current_hit = -1;
  other.drag_node = nullptr;
  other.nested_valid_ = false;
  for (Compart *compartment : compartments) {
    // Only a parent that pointed at other is moved to this network.
    if (compartment->parent == &other) compartment->parent = this;
    append_compartment(compartment);
  }
  // Still one multiple-concentration species.
  bool have_multi_conc = false;
  // At most one node keeps multi_conc: a flagged node already here wins, and otherwise the first
  // flagged node taken does.
  for (Node *node : nodes_)
    if (node->multi_conc) have_multi_conc = true;
  nodes_.reserve(nodes_.size() + nodes.size());
  for (Node *node : nodes) {
    if (node->parent == &other) node->parent = this;
    if (node->multi_conc) {
      if (have_multi_conc) node->multi_conc = 0;
      have_multi_conc = true;
    }
    add_node(node);
  }
}

// Sizes.

float Network::width() {
  // A cached value of 0 means "not cached", so a network whose width really is 0 is measured again
  // on every call.
  if (cached_width != 0 && !layout_dirty()) return cached_width;
  float w = 0;
  for (Node *node : nodes_) {
    w = std::max(w, node->x + node->width() / 2);
    for (Arque *arc : node->arcs_) {
      if (arc->label) w = std::max(w, arc->label_x - 2 + arc->label->x + arc->label->width());
      if (arc->residue) w = std::max(w, arc->residue_x - 2 + arc->residue->x + arc->residue->width());
    }
  }
  for (Compart *compartment : compartments_) w = std::max(w, compartment->x + compartment->width());
  cached_width = w;
  return w;
}

// Coordinates run to 1e9 either way, moved as far again when the origin is normalised, and sizes add
// to them: the bottom edges, in floating point, saturate at the ends of int.
int Network::height() {
  // A height of 0 is never cached either; cached_height holds the already saturated int.
  if (cached_height != 0 && !layout_dirty()) return to_i32(cached_height);
  int h = 0;
  for (Node *node : nodes_) {
    h = std::max(h, to_i32(node->y + static_cast<float>(node->height() / 2)));
    for (Arque *arc : node->arcs_) {
      if (arc->label)
        h = std::max(h, to_i32(arc->label_y - 3 + arc->label->y + static_cast<float>(arc->label->descent())));
      if (arc->residue)
        h = std::max(
            h, to_i32(arc->residue_y - 3 + arc->residue->y + static_cast<float>(arc->residue->descent())));
    }
  }
  for (Compart *compartment : compartments_)
    h = std::max(h, to_i32(compartment->y + static_cast<float>(compartment->height())));
  cached_height = static_cast<float>(h);
  return h;
}

void Network::size(float &w, int &h) {
  const bool clean = !layout_dirty();
  // If either value is still cached, width() and height() run separately and each uses its own
  // cache. Otherwise a single pass computes and caches both.
  const bool width_kept = cached_width != 0 && clean, height_kept = cached_height != 0 && clean;
  if (width_kept || height_kept) {
    w = width();
    h = height();
    return;
  }
  // The same maxima as width() and height() take, element by element.
  float wide = 0;
  int high = 0;
  for (Node *node : nodes_) {
    wide = std::max(wide, node->x + node->width() / 2);
    high = std::max(high, to_i32(node->y + static_cast<float>(node->height() / 2)));
    for (Arque *arc : node->arcs_) {
      if (Char *label = arc->label.get()) {
        wide = std::max(wide, arc->label_x - 2 + label->x + label->width());
        high = std::max(high, to_i32(arc->label_y - 3 + label->y + static_cast<float>(label->descent())));
      }
      if (Char *residue = arc->residue.get()) {
        wide = std::max(wide, arc->residue_x - 2 + residue->x + residue->width());
        high =
            std::max(high, to_i32(arc->residue_y - 3 + residue->y + static_cast<float>(residue->descent())));
      }
    }
  }
  for (Compart *compartment : compartments_) {
    wide = std::max(wide, compartment->x + compartment->width());
    high = std::max(high, to_i32(compartment->y + static_cast<float>(compartment->height())));
  }
  cached_width = wide;
  cached_height = static_cast<float>(high);
  w = wide;
  h = high;
}

namespace {
void align_caches(Network &net) {
  int h = net.height();
  // Align 0 puts the whole height above the baseline, 2 puts it below, and 1 splits it. Example: h
  // 11 gives ascent 5 and descent 5 by integer division. Other values leave the caches as they
  // were.
  switch (net.align) {
    case 0:
      net.cached_ascent = h;
      net.cached_descent = 0;
      break;
    case 1:
      net.cached_ascent = net.cached_descent = h / 2;
      break;
    case 2:
      net.cached_ascent = 0;
      net.cached_descent = h;
      break;
    default:
      break;
  }
}
}  // namespace

int Network::ascent() {
  align_caches(*this);
  return cached_ascent;
}

int Network::descent() {
  align_caches(*this);
  return cached_descent;
}

void Network::set_align(std::int32_t alignment, bool force) {
  // force recomputes the caches even when the alignment is unchanged.
  if (alignment == align && !force) return;
  align = alignment;
  align_caches(*this);
}

bool Network::equals(Char *other) {
  // Compares only the node count and the nodes' labels pairwise in array order. A node without a
  // label makes the networks unequal, even if the other node also has none.
  if (!other || other->kind() != kind_network) return false;
  Network *that = static_cast<Network *>(other);
  if (that->node_count() != node_count()) return false;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    Node *a = nodes_[i], *b = that->nodes_[i];
    if (!a->label || !b->label || !a->label->equals(b->label.get())) return false;
  }
  return true;
}

// Fog.

void Network::set_foggy(bool flag) {
  // The begin/end pair makes the per-node fog changes queue their follow-up passes, which run once
  // in end_fog.
  begin_fog();
  for (Node *node : nodes_) node->set_foggy(flag);
  end_fog();
}

// Bit 1 asks for a fogging pass and bit 2 for a clearing pass; both can be pending at once.
void Network::fog_pass(bool flag) { fog_pending_ |= flag ? 1 : 2; }

void Network::end_fog() {
  // Only the outermost end_fog runs the passes.
  if (--fog_depth_ > 0) return;
  // A fog change of an arc revisits every node: clearing unfogs every node that has an arc; fogging
  // fogs the nodes whose arcs are all foggy. Running the visit once per outermost change gives the
  // same result as once per arc.
  while (fog_pending_) {
    int pending = fog_pending_;
    fog_pending_ = 0;
    // Depth is raised during the visit, so set_foggy calls inside it only queue further passes;
    // the while loop then runs them.
    ++fog_depth_;
    // When both passes are pending, the clearing pass runs first, then the fogging pass.
    if (pending & 2)
      for (Node *node : nodes_)
        if (!node->arcs_.empty() || !node->incoming().empty()) node->set_foggy(false);
    if (pending & 1)
      for (Node *node : nodes_) {
        if (node->arcs_.empty() && node->incoming().empty()) continue;
        bool all = true;
        for (Arque *arc : node->arcs_) all = all && arc->foggy;
        for (Arque *arc : node->incoming()) all = all && arc->foggy;
        if (all) node->set_foggy(true);
      }
    --fog_depth_;
  }
}
