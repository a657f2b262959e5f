/*
 * Implements a network node's bookkeeping: it owns an array of outgoing arcs, keeps each arc's
 * position_ equal to its slot, and links each active arc into its destination's incoming list and
 * the home network. Compartment membership and clone groups use vectors with back-indices and
 * swap-with-last removal, so joining and leaving take constant time. Arc edits go through
 * insert_arc_at and take_arc_at, which keep the array, the positions and the links consistent;
 * append, remove, replace and sort are built on them. Width and height are derived from the label
 * and cached per measuring pass.
 */
#include "document/node.h"

#include <algorithm>
#include <utility>

#include "document/arque.h"
#include "document/compart.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"

const MenuRow Node::type_menu_rows[10] = {
    {"Receptor", 0, false},       {"Gene", 1, false},           {"Shared Gene", 2, false},
    {"Protein", 3, false},        {"Shared Protein", 4, false}, {"Molecule", 5, false},
    {"SharedMolecule", 6, false}, {"No Border", 7, true},       {"With State", 8, false},
    {"Without State", 9, false},
};

Fl_Menu_Item *Node::menus[4] = {nullptr, nullptr, nullptr, nullptr};

Node::Node(std::uint32_t node_type, std::uint32_t background) : bg_color(background), type(node_type) {
  graph_kind_ = kind_node;
}

Node::Node(const Node &other)
    : GraphBase(other),
      visited(other.visited),
      roles(other.roles),
      bg_color(other.bg_color),
      highlight(other.highlight),
      type(other.type),
      user_data(other.user_data),
      display(other.display),
      multi_conc(other.multi_conc),
      owner_(other.owner_) {
  // Arcs are not copied, so arcs_ starts empty; the labels are deep-copied with the copy as their
  // parent.
  label = copy_label(other.label, this);
  residue = copy_label(other.residue, this);
  // compartment_ and leader_ start null in the copy, so these calls enter it into the member and
  // follower lists rather than leaving it pointing at groups that do not list it.
  set_compartment(other.compartment_);
  set_leader(other.leader_);
}

Node::~Node() {
  // The flag is set before any arc is unlinked, which is what the comment below relies on.
  removed = 1;
  Network *net = home();
  // Own arcs stay in the array while they are unlinked (this node is flagged); arcs of other nodes
  // that end here leave their arrays and are ours to free.
  for (std::size_t i = 0; i < arcs_.size(); ++i) arcs_[i]->unlink();
  // front is read again on each turn because unlink takes the arc off the list; the loop ends when
  // the list is empty.
  while (Arque *arc = incoming().front()) {
    arc->unlink();  // leaves the list
    // An arc still held in some node's array is not deleted here.
    if (!arc->in_array_) delete arc;
  }
  for (Arque *arc : arcs_) delete arc;
  arcs_.clear();
  if (net) net->drop_node(this);
  set_leader(nullptr);
  while (!followers_.empty()) followers_.back()->set_leader(nullptr);
  set_compartment(nullptr);
}

void Node::set_compartment(Compart *target) {
  if (target == compartment_) return;
  if (compartment_) {
    auto &list = compartment_->members_;
    // Swap-with-last removal: with members [A, B, C], removing A moves C into slot 0 and sets its
    // position to 0, so member order is not kept. When this node is itself last, it overwrites
    // itself and is popped.
    Node *last = list.back();
    list[member_position_] = last;
    last->member_position_ = member_position_;
    list.pop_back();
    member_position_ = -1;
  }
  compartment_ = target;
  if (target) {
    member_position_ = static_cast<int>(target->members_.size());
    target->members_.push_back(this);
  }
}

void Node::set_leader(Node *target) {
  // A node never leads itself; asking for that detaches it instead.
  if (target == this) target = nullptr;
  if (target == leader_) return;
  if (leader_) {
    auto &list = leader_->followers_;
    Node *last = list.back();
    list[follower_position_] = last;
    last->follower_position_ = follower_position_;
    list.pop_back();
    follower_position_ = -1;
  }
  leader_ = target;
  if (target) {
    follower_position_ = static_cast<int>(target->followers_.size());
    target->followers_.push_back(this);
  }
}

void Node::number_arcs_from(std::size_t position) {
  for (std::size_t i = position; i < arcs_.size(); ++i) arcs_[i]->position_ = static_cast<std::uint32_t>(i);
}

void Node::insert_arc_at(std::size_t position, Arque *arc) {
  // Growing through reserve_arc first keeps capacity on the 4, 8, 16 doubling schedule.
  reserve_arc();
  arcs_.insert(arcs_.begin() + static_cast<std::ptrdiff_t>(position), arc);
  // Every arc after the insertion point moved one slot, so their positions are rewritten.
  number_arcs_from(position);
  arc->source_ = this;
  arc->parent = this;
  arc->in_array_ = true;
  // A removed arc is kept in the array but is not linked to its destination or the network.
  if (arc->removed) return;
  if (arc->destination_) arc->destination_->attach_incoming(arc);
  if (Network *net = home()) net->enter(arc);
}

Arque *Node::take_arc_at(std::size_t position) {
  Arque *arc = arcs_[position];
  // Only linked arcs were registered, so only those are unregistered.
  if (arc->linked()) {
    if (Network *net = home()) net->leave(arc);
    if (arc->destination_) arc->destination_->detach_incoming(arc);
  }
  arcs_.erase(arcs_.begin() + static_cast<std::ptrdiff_t>(position));
  number_arcs_from(position);
  arc->in_array_ = false;
  return arc;
}

int Node::index() const {
  if (order_ < 0 || !owner_) return -1;
  const auto &nodes = owner_->nodes();
  // Binary search on order_ relies on the node array being sorted by order; the pointer check
  // rejects a slot holding some other node.
  auto at = std::lower_bound(nodes.begin(), nodes.end(), order_,
                             [](const Node *node, std::int64_t order) { return node->order_ < order; });
  return at != nodes.end() && *at == this ? static_cast<int>(at - nodes.begin()) : -1;
}

int Node::arc_position(const Arque *arc) const {
  // The lookup is constant time: the stored position is trusted only if that slot really holds the
  // arc.
  if (!arc || !arc->in_array_ || arc->source_ != this) return -1;
  const std::size_t at = arc->position_;
  return at < arcs_.size() && arcs_[at] == arc ? static_cast<int>(at) : -1;
}

std::vector<Arque *> Node::release_arcs() {
  Network *net = home();
  for (Arque *arc : arcs_) {
    if (arc->linked()) {
      if (net) net->leave(arc);
      if (arc->destination_) arc->destination_->detach_incoming(arc);
    }
    arc->in_array_ = false;
  }
  std::vector<Arque *> released;
  // Swapping leaves arcs_ empty and hands the old vector to the caller without copying it.
  released.swap(arcs_);
  return released;
}

// Room for 4 arcs at first (most nodes have a few), then doubling, so that hubs stay linear.
void Node::reserve_arc() {
  if (arcs_.size() == arcs_.capacity()) arcs_.reserve(arcs_.capacity() < 4 ? 4 : arcs_.capacity() * 2);
}

void Node::append_arc(Arque *arc) {
  if (!arc || arc->in_array_) return;
  insert_arc_at(arcs_.size(), arc);
}

bool Node::remove_arc(Arque *arc) {
  int position = arc_position(arc);
  if (position < 0) return false;
  take_arc_at(static_cast<std::size_t>(position));
  return true;
}

void Node::sort_arcs_by_id() {
  // Each id is read once into one array: a hub's arcs lie scattered in memory, and a sort reading the
  // ids through the pointers would miss the caches at every comparison.
  std::vector<std::pair<std::int32_t, Arque *>> keyed;
  keyed.reserve(arcs_.size());
  for (Arque *arc : arcs_) keyed.emplace_back(arc->id(), arc);
  auto by_id = [](const std::pair<std::int32_t, Arque *> &a, const std::pair<std::int32_t, Arque *> &b) {
    return a.first < b.first;
  };
  // Already ordered arcs are left linked as they are, with no unlink and relink.
  if (std::is_sorted(keyed.begin(), keyed.end(), by_id)) return;
  // Releasing unlinks every arc; each insert below links it again, now at its sorted slot. The
  // stable sort keeps equal ids in their current order.
  release_arcs();
  std::stable_sort(keyed.begin(), keyed.end(), by_id);
  for (const auto &entry : keyed) insert_arc_at(arcs_.size(), entry.second);
}

bool Node::replace_arc(Arque *old_arc, Arque *new_arc) {
  int position = arc_position(old_arc);
  // All checks run before anything is taken, so a failed call leaves the array unchanged.
  if (position < 0 || !new_arc || new_arc->in_array_) return false;
  take_arc_at(static_cast<std::size_t>(position));
  insert_arc_at(static_cast<std::size_t>(position), new_arc);
  return true;
}

void Node::set_foggy(bool flag) {
  Network *net = home();
  // The per-element updates sit between begin_fog and end_fog.
  if (net) net->begin_fog();
  foggy = flag;
  if (label) label->set_foggy(flag);
  if (residue) residue->set_foggy(flag);
  std::vector<Arque *> own = arcs_;
  for (Arque *arc : own) arc->set_foggy(flag);
  // Incoming arcs from this node are its own arcs, already handled by the loop above.
  for (Arque *arc : incoming_in_order())
    if (arc->source() != this) arc->set_foggy(flag);
  if (net) net->end_fog();
}

Char *Node::clone(Char *new_parent) {
  Node *copy = new Node(*this);
  copy->parent = new_parent;
  // order_ is not copied and stays -1, so home() is null until the copy enters a node array.
  copy->owner_ =
      new_parent && new_parent->kind() == kind_network ? static_cast<Network *>(new_parent) : nullptr;
  return copy;
}

float Node::width() {
  // Example: a molecule with a 60-wide label is 60 + 10 + 16 = 86 wide; a node without a label is
  // 2.
  if (cached_width != 0 && size_fresh(width_pass_)) return cached_width;
  width_pass_ = measuring_now();
  float w = 2;
  if (label) {
    float label_width = label->width();
    w = label_width + 10;
    if (node_kind(type) == kNodeMolecule && label_width > 50) w += 16;
  }
  cached_width = w;
  return w;
}

int Node::height() {
  // Example: a shared node whose label is 14 high is 14 + 8 + 4 = 26 high.
  if (cached_height != 0 && size_fresh(ascent_pass_)) return static_cast<int>(cached_height);
  ascent_pass_ = measuring_now();  // a node keeps its height's pass here
  int h = 2;
  if (label) {
    h = label->height() + 8;
    std::uint32_t k = node_kind(type);
    bool wide = (k == kNodeMolecule || k == kNodeReceptor) && label->width() > 50;
    if ((type & kNodeShared) || residue || wide) h += 4;
  }
  cached_height = static_cast<float>(h);
  return h;
}

bool Node::move_to(float new_x, float new_y) {
  x = new_x;
  y = new_y;
  set_layout_dirty();
  return true;
}

Fl_Menu_Item *Node::popup_menu(int index) { return index >= 0 && index < 4 ? menus[index] : nullptr; }

void Node::anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t) {
  float w = width();
  int h = height();
  left = x - w / 2;
  // h / 2 is integer division, so for h = 25 the top is y - 12 and half_height is 12.
  top = y - static_cast<float>(h / 2);
  half_width = static_cast<int>(w / 2);
  half_height = h / 2;
}

Arque *Node::add_arc(GraphBase *destination, std::uint32_t arc_type) {
  Arque *arc = new Arque(this, destination, arc_type);
  append_arc(arc);
  return arc;
}

void Node::set_label(const char *text) {
  GraphBase::set_label(text);
  if (Network *net = home()) net->labels_changed();
}

void Node::set_label_element(CharPtr element) {
  label = std::move(element);
  if (label && label->kind() != kind_network) label->parent = this;
  if (Network *net = home()) net->labels_changed();
}

bool Node::set_type(std::uint32_t index) {
  // Menu indices 0 to 7 map to type values in this table; index 7 sets type to 0.
  static const std::uint32_t types[8] = {17, 5, 7, 9, 11, 13, 15, 0};
  if (index < 8) {
    std::uint32_t old = type;
    // Picking one of the first seven types resets the fill colour only when the old type lacked
    // kNodeBorder.
    if (index <= 6 && !(old & kNodeBorder)) bg_color = 7;
    if (index == 1 || index == 2 || index == 5 || index == 6 || index == 7) residue.reset();
    type = types[index];
    set_layout_dirty();
    // Reports a change only when the type value actually differs.
    return old != type;
  }
  if (index == 8) {
    std::uint32_t k = node_kind(type);
    // A residue is added only to a protein or receptor that has none yet.
    if ((k != kNodeProtein && k != kNodeReceptor) || residue) return false;
    residue = make_plain_label("P", 66, default_colour, this);
    set_layout_dirty();
    return true;
  }
  if (index == 9) {
    if (!residue) return false;
    residue.reset();
    set_layout_dirty();
    return true;
  }
  return false;
}

std::uint32_t Node::fill_color() { return bg_color; }

bool Node::set_fill_color(std::uint32_t value) {
  if (bg_color == value) return false;
  bg_color = value;
  return true;
}

void Node::remove() { delete this; }

void Node::bounds(float &left, float &top, int &right, int &bottom) {
  float w = width();
  int h = height();
  left = x - w / 2;
  top = y - static_cast<float>(h / 2);
  // Right and bottom are truncated to ints after adding the float width and height.
  right = static_cast<int>(left + w);
  bottom = static_cast<int>(top + static_cast<float>(h));
}

int Node::count_arcs_to(const GraphBase *destination) const {
  int n = 0;
  for (Arque *arc : arcs_)
    if (arc->destination() == destination) ++n;
  return n;
}

bool Node::acts_in_reaction() const {
  for (Arque *arc : arcs_)
    if (!arc_product_like(arc->type)) return true;
  return false;
}

void Node::bounds_with_arcs(float &left, float &top, int &right, int &bottom) {
  bounds(left, top, right, bottom);
  auto widen = [&](Arque *arc) {
    float l, t;
    int r, b;
    arc->bounds(l, t, r, b);
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  };
  auto widen_reaction = [&](Arque *arc) {
    widen(arc);
    // Arcs that end on a reaction-like arc are drawn around it, so they widen the box too.
    if (arc_reaction_like(arc->type))
      for (Arque *acting : arc->incoming()) widen(acting);
  };
  for (Arque *arc : arcs_) widen_reaction(arc);
  // Incoming arcs from this node are its own arcs, already counted above.
  for (Arque *arc : incoming())
    if (arc->source() != this) widen_reaction(arc);
}

bool Node::align_neighbours() {
  Network *net = home();
  if (!net) return false;
  // The reaction-like arcs attached to this node, in the network's scan order.
  std::vector<std::pair<std::pair<std::int64_t, int>, Arque *>> reactions;
  for (Arque *arc : incoming_in_order()) {
    if (arc->source() == this || !arc_reaction_like(arc->type)) continue;
    // The key (source order, arc position) gives the network's scan order once sorted.
    reactions.push_back({{arc->source()->order(), arc->source()->arc_position(arc)}, arc});
  }
  for (std::size_t i = 0; i < arcs_.size(); ++i) {
    Arque *arc = arcs_[i];
    if (arc_reaction_like(arc->type) && arc->destination() && arc->destination()->kind() == kind_node)
      reactions.push_back({{order_, static_cast<int>(i)}, arc});
  }
  // With no reactions, or more than 511, nothing is aligned and the result is false.
  if (reactions.size() > 511 || reactions.empty()) return false;
  std::sort(reactions.begin(), reactions.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  // Every arc of the network that ends on one of them, node by node in array order.
  std::vector<std::pair<std::pair<std::int64_t, int>, Node *>> acting;
  for (auto &entry : reactions)
    for (Arque *arc : entry.second->incoming()) {
      Node *source = arc->source();
      // Arcs coming from nodes in other networks are skipped.
      if (source->home() != net) continue;
      acting.push_back({{source->order(), source->arc_position(arc)}, source});
    }
  std::sort(acting.begin(), acting.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  bool aligned = false;
  for (auto &entry : acting)
    if (entry.second->align(true, false)) aligned = true;
  return aligned;
}
