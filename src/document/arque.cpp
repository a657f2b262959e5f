/*
 * Builds, copies, links and unlinks arcs, and carries out the structural edits on them. An arc
 * sits in its source node's arc array and in its destination's list of incoming arcs.
 * set_destination and unlink keep both memberships in step. unlink also pulls along every arc that
 * ends on the unlinked arc; those it takes out of their arrays become owned by that arc and are
 * freed in its destructor. detach, set_main_product and swap_main_reactant move arcs between nodes
 * through Node's remove_arc, append_arc and replace_arc.
 */
#include "document/arque.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/status.h"

// Each row holds a label with an & mnemonic, the arc type code it selects, and a false flag.
const MenuRow Arque::type_menu_rows[12] = {
    {"&Transport", kArcTransport, false},
    {"&Reaction", kArcReaction, false},
    {"R&ev. reaction", kArcReversibleReaction, false},
    {"&Substrate", kArcSubstrate, false},
    {"&Product", kArcProduct, false},
    {"S&ubstrate rev.", kArcReversibleSubstrate, false},
    {"Pr&oduct rev.", kArcReversibleProduct, false},
    {"&Catalysis", kArcCatalysis, false},
    {"&Inhibition", kArcInhibition, false},
    {"Ac&tivation", kArcActivation, false},
    {"In&fluence", kArcInfluence, false},
    {"&Nec. Act", kArcNecessaryActivation, false},
};

// popup_menu hands these out as stored and returns nullptr for an index outside 0..3.
Fl_Menu_Item *Arque::menus[4] = {nullptr, nullptr, nullptr, nullptr};

Arque::Arque(Node *source, GraphBase *destination, std::uint32_t arc_type)
    : type(arc_type), source_(source), destination_(destination) {
  graph_kind_ = kind_arque;
  colour = default_colour;
  font = 6;
}

// end_x goes back to -1 and parallel to 0, so the copy's twin state is found afresh at its next
// layout. The copy keeps the original's destination, and each label is copied with the copy as its
// owner.
Arque::Arque(const Arque &other, Node *new_source)
    : GraphBase(other),
      visited(other.visited),
      type(other.type),
      start_x(other.start_x),
      start_y(other.start_y),
      end_x(-1.0f),
      end_y(other.end_y),
      x1(other.x1),
      y1(other.y1),
      x2(other.x2),
      y2(other.y2),
      base_x(other.base_x),
      base_y(other.base_y),
      tip_x(other.tip_x),
      tip_y(other.tip_y),
      label_x(other.label_x),
      label_y(other.label_y),
      residue_x(other.residue_x),
      residue_y(other.residue_y),
      angle(other.angle),
      parallel(0),
      line_a(other.line_a),
      line_b(other.line_b),
      line_c(other.line_c),
      source_(new_source),
      destination_(other.destination_) {
  parent = new_source;
  label = copy_label(other.label, this);
  residue = copy_label(other.residue, this);
  src_stoichiometry = copy_label(other.src_stoichiometry, this);
  dst_stoichiometry = copy_label(other.dst_stoichiometry, this);
}

Arque::~Arque() {
  if (!removed) unlink();
  for (Arque *arc : taken_along_) delete arc;
}

// Only a linked arc moves between incoming lists; an unlinked arc just repoints, and it joins the
// new list when it is linked later.
void Arque::set_destination(GraphBase *target) {
  if (target == destination_) return;
  bool was_linked = linked();
  if (was_linked && destination_) destination_->detach_incoming(this);
  destination_ = target;
  if (was_linked && target) target->attach_incoming(this);
}

Network *Arque::home() const { return linked() && source_ ? source_->home() : nullptr; }

// The arc leaves its network and its destination's list first, then is marked removed, so any
// later call returns at once. After that it leaves its source's array, takes along the arcs ending
// on it, and clears the twin states.
void Arque::unlink() {
  if (removed) return;
  if (linked()) {
    if (Network *net = source_->home()) net->leave(this);
    if (destination_) destination_->detach_incoming(this);
  }
  removed = 1;
  // While its source, or the whole network, is being destroyed the arc stays in its array; the source
  // frees it. Taking each arc out of a hub's array one by one would cost the square of its arcs.
  const bool network_going = source_ && source_->owner() && source_->owner()->destroying();
  if (in_array_ && source_ && !source_->removed && !network_going) {
    const int position = source_->arc_position(this);
    if (position >= 0) {
      auto &list = source_->arcs_;
      list.erase(list.begin() + position);
      source_->number_arcs_from(static_cast<std::size_t>(position));
    }
    in_array_ = false;
  }
  // An arc still in its array, because its source or the network is going away, stays owned there.
  // Only the arcs pulled out of their arrays are kept for this arc to free.
  while (Arque *arc = incoming().front()) {
    arc->unlink();  // leaves the list
    if (!arc->in_array_) taken_along_.push_back(arc);
  }
  // Every twin on the same source-destination pair, and every reverse arc, returns to 0, so its
  // next layout searches again. This is skipped during network teardown.
  if (parallel != 0 && source_ && !network_going) {
    for (Arque *twin : source_->arcs_)
      if (twin != this && twin->destination_ == destination_) twin->parallel = 0;
    if (destination_ && destination_->kind() == kind_node)
      for (Arque *twin : static_cast<Node *>(destination_)->arcs_)
        if (twin->destination_ == source_) twin->parallel = 0;
  }
}

// An arc that stays in its source's array is freed by the source, not here.
void Arque::remove() {
  unlink();
  if (!in_array_) delete this;
}

// The unchanged state returns at once, which also ends the recursion through incoming arcs and an
// arc destination. begin_fog and end_fog bracket the whole spread, and fog_pass runs once at this
// level.
void Arque::set_foggy(bool flag) {
  if ((foggy != 0) == flag) return;
  Network *net = home();
  if (net) net->begin_fog();
  foggy = flag;
  for (CharPtr *slot : {&label, &residue, &src_stoichiometry, &dst_stoichiometry})
    if (*slot) (*slot)->set_foggy(flag);
  for (Arque *arc : incoming_in_order()) arc->set_foggy(flag);
  if (destination_ && destination_->kind() == kind_arque) destination_->set_foggy(flag);
  if (net) {
    net->fog_pass(flag);
    net->end_fog();
  }
}

// The copy gets a source only when the new parent is a node; the copy constructor's parent is then
// overwritten with new_parent.
Char *Arque::clone(Char *new_parent) {
  Node *source = new_parent && new_parent->kind() == kind_node ? static_cast<Node *>(new_parent) : nullptr;
  Arque *copy = new Arque(*this, source);
  copy->parent = new_parent;
  return copy;
}

// Only reaction-like arcs have a 14 by 14 handle box; height matches.
float Arque::width() { return arc_reaction_like(type) ? 14.0f : 0.0f; }

int Arque::height() { return arc_reaction_like(type) ? 14 : 0; }

Fl_Menu_Item *Arque::popup_menu(int index) { return index >= 0 && index < 4 ? menus[index] : nullptr; }

// Side 1 meets this arc at its start point and side 2 at its end point, both as zero-size boxes.
// Every other side uses the handle box at x,y with half sizes 7 for reaction-like arcs, else 0.
void Arque::anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t arc_type) {
  switch (arc_side(arc_type)) {
    case 1:
      left = start_x;
      top = start_y;
      half_width = half_height = 0;
      break;
    case 2:
      left = end_x;
      top = end_y;
      half_width = half_height = 0;
      break;
    default:
      left = x;
      top = y;
      half_width = static_cast<int>(width() / 2);
      half_height = height() / 2;
  }
}

// The fill colour is set only on entering inhibition or activation and is kept when the type stays
// the same. Every other type clears it to 0. Returns whether the type changed.
bool Arque::set_type(std::uint32_t code) {
  std::uint32_t old = type;
  type = code;
  if (code == kArcInhibition) {
    if (old != kArcInhibition) set_fill_color(89);
  } else if (code == kArcActivation) {
    if (old != kArcActivation) set_fill_color(68);
  } else {
    set_fill_color(0);
  }
  return old != code;
}

// right and bottom are truncated to int. The residue widens the box only horizontally, and the
// label extends its own height both above and below label_y.
void Arque::bounds(float &left, float &top, int &right, int &bottom) {
  left = std::min(x1, x2);
  top = std::min(y1, y2);
  right = static_cast<int>(std::max(x1, x2));
  bottom = static_cast<int>(std::max(y1, y2));
  if (residue) {
    right = std::max(right, static_cast<int>(residue_x + residue->width()));
    left = std::min(left, residue_x);
  }
  if (label) {
    left = std::min(left, label_x);
    right = std::max(right, static_cast<int>(label_x + label->width()));
    int h = label->height();
    top = std::min(top, label_y - static_cast<float>(h));
    bottom = std::max(bottom, static_cast<int>(label_y + static_cast<float>(h)));
  }
  if ((arc_substrate_like(type) || arc_product_like(type)) && destination_ &&
      destination_->kind() == kind_arque && arc_reaction_like(static_cast<Arque *>(destination_)->type)) {
    // The first labelled catalysis arc of each node that acts on the same reaction.
    std::unordered_set<const Node *> seen;
    for (Arque *arc : destination_->incoming_in_order()) {
      if (arc->type != kArcCatalysis || !arc->label || !seen.insert(arc->source()).second) continue;
      float l, t;
      int r, b;
      arc->bounds(l, t, r, b);
      left = std::min(left, l);
      top = std::min(top, t);
      right = std::max(right, r);
      bottom = std::max(bottom, b);
    }
  }
  // Example: a vertical arc with left = right = 50 grows to 36..64, so any arc keeps a grab area.
  if (static_cast<float>(right) - left < 14) {
    left -= 14;
    right += 14;
  }
  if (static_cast<float>(bottom) - top < 14) {
    top -= 14;
    bottom += 14;
  }
}

// Only the reaction and reversible reaction types qualify, and only they clear the outputs. The
// return says whether either list got an arc.
bool Arque::side_arcs(std::vector<Arque *> &substrates, std::vector<Arque *> &products) const {
  if (type != kArcReaction && type != kArcReversibleReaction) return false;
  substrates.clear();
  products.clear();
  for (Arque *arc : incoming_in_order()) {
    if (arc_substrate_like(arc->type))
      substrates.push_back(arc);
    else if (arc_product_like(arc->type))
      products.push_back(arc);
  }
  return !substrates.empty() || !products.empty();
}

// The node must keep at least need arcs, 1 when it is the destination and 2 when it is the source
// or a side of a reaction. Failing that, another incoming arc from the same network also allows
// detaching.
bool Arque::can_detach(const Node *node) const {
  int need;
  if (node == destination_) {
    need = 1;
  } else if (node == source_) {
    need = 2;
  } else if ((type == kArcReaction || type == kArcReversibleReaction) && node->count_arcs_to(this) > 0) {
    need = 2;
  } else {
    return false;
  }
  if (node->arc_count() >= need) return true;
  for (Arque *arc : node->incoming())
    if (arc != this && arc->source()->home() == node->home()) return true;
  return false;
}

// The copy sits 10 units right and down and joins the network before any arc moves to it. Only the
// one end that touches node moves.
void Arque::detach(Node *node) {
  Network *net = node->home();
  if (!net) return;
  Node *copy = new Node(*node);
  copy->multi_conc = 0;  // still one multiple-concentration species
  copy->move_to(node->x + 10, node->y + 10);
  net->add_node(copy);
  if (node == destination_) {
    set_destination(copy);
    return;
  }
  if (node == source_) {
    node->remove_arc(this);
    copy->append_arc(this);
    return;
  }
  // Only the first of node's arcs that ends on this reaction moves.
  if (type == kArcReaction || type == kArcReversibleReaction) {
    for (Arque *arc : node->arcs_)
      if (arc->destination_ == this) {
        node->remove_arc(arc);
        copy->append_arc(arc);
        return;
      }
  }
}

// The candidate must match the current product's node type with the kNodeShared bit ignored. The
// residue position goes to 0,0 so that the next layout places it.
bool Arque::set_main_product(Node *node) {
  if (!arc_reaction_like(type) || !destination_ || destination_->kind() != kind_node || !node) return false;
  Node *product = static_cast<Node *>(destination_);
  if ((node->type & ~kNodeShared) != (product->type & ~kNodeShared)) return false;
  set_destination(node);
  if (residue) residue->x = residue->y = 0;
  return true;
}

namespace {
// Moves label into slot, makes owner its parent and zeroes its position; an empty label leaves the
// slot empty.
void adopt_label(CharPtr &slot, CharPtr label, Char *owner) {
  slot = std::move(label);
  if (!slot) return;
  slot->parent = owner;
  slot->x = slot->y = 0;
}
}  // namespace

// Only node's first arc ending on this reaction is used. For a substrate, this arc takes the side
// arc's place in node and its label, while the former main substrate gets a new side arc that
// carries this arc's old label. For a product, the destination becomes node and the old product
// gets a new side arc carrying the old residue.
bool Arque::swap_main_reactant(Node *node) {
  Arque *side = nullptr;
  for (Arque *arc : node->arcs_)
    if (arc->destination_ == this) {
      side = arc;
      break;
    }
  if (!side) return false;
  if (arc_substrate_like(side->type)) {
    Node *main = source_;
    CharPtr old_label = std::move(label);
    adopt_label(label, std::move(side->label), this);
    Arque *added = new Arque(main, this, side->type);
    added->colour = side->colour;
    adopt_label(added->label, std::move(old_label), added);
    main->replace_arc(this, added);
    node->replace_arc(side, this);
    delete side;
    return true;
  }
  if (arc_product_like(side->type)) {
    if (!destination_ || destination_->kind() != kind_node) return false;
    Node *product = static_cast<Node *>(destination_);
    set_destination(node);
    CharPtr old_residue = std::move(residue);
    adopt_label(residue, std::move(side->label), this);
    node->remove_arc(side);
    Arque *added = new Arque(product, this, side->type);
    added->colour = side->colour;
    product->append_arc(added);
    adopt_label(added->label, std::move(old_residue), added);
    delete side;
    return true;
  }
  return false;
}
