/*
 * Implements the parts shared by every graph element: its copy, its file id, the list of arcs that
 * end on it, and its plain labels. A changed file id is reported to the network that holds the
 * element, so that network's index can follow it. The incoming arcs form a doubly linked list
 * threaded through each arc's in_prev_ and in_next_ fields, with in_list_ marking membership.
 * incoming_in_order sorts that list into the network's scan order.
 */
#include "document/graph_base.h"

#include <algorithm>
#include <utility>

#include "document/arque.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/status.h"

// The copy keeps hover, selectability, thickness and id, but it is never marked removed or
// selected. Its incoming list and scratch link start empty, and its labels are not copied here.
GraphBase::GraphBase(const GraphBase &other)
    : Char(other),
      removed(0),
      hovered(other.hovered),
      selectable(other.selectable),
      thickness(other.thickness),
      id_(other.id_) {
  selected = 0;
}

GraphBase::~GraphBase() = default;

CharPtr GraphBase::copy_label(const CharPtr &label, Char *owner) {
  if (!label) return nullptr;
  return CharPtr(label->clone(owner));
}

CharPtr make_plain_label(const char *text, std::uint32_t font, std::uint32_t colour, Char *owner) {
  CharPtr line(new Line(text ? text : "", font, colour));
  line->parent = owner;
  return line;
}

// Notifies only on a real change and only while the element sits in a network, passing the old id
// so the lookup can drop that key.
void GraphBase::set_id(std::int32_t id) {
  if (id == id_) return;
  std::int32_t old = id_;
  id_ = id;
  if (Network *net = home()) net->id_changed(this, old);
}

// Appends at the tail. The arc must not already be in a list, or that list's links are
// overwritten.
void GraphBase::attach_incoming(Arque *arc) {
  arc->in_prev_ = incoming_tail_;
  arc->in_next_ = nullptr;
  if (incoming_tail_)
    incoming_tail_->in_next_ = arc;
  else
    incoming_head_ = arc;
  incoming_tail_ = arc;
  arc->in_list_ = true;
  ++incoming_count_;
}

// An arc that is not in a list is left alone, so a second detach changes nothing.
void GraphBase::detach_incoming(Arque *arc) {
  if (!arc->in_list_) return;
  if (arc->in_prev_)
    arc->in_prev_->in_next_ = arc->in_next_;
  else
    incoming_head_ = arc->in_next_;
  if (arc->in_next_)
    arc->in_next_->in_prev_ = arc->in_prev_;
  else
    incoming_tail_ = arc->in_prev_;
  arc->in_prev_ = arc->in_next_ = nullptr;
  arc->in_list_ = false;
  --incoming_count_;
}

// Sorted by (source order, position in the source's arcs). For example, an arc at position 3 of
// the node with order 0 comes before one at position 1 of order 2. Arcs with no source or a source
// in another network are dropped, and so are all arcs when the element has no network.
std::vector<Arque *> GraphBase::incoming_in_order() const {
  Network *net = home();
  std::vector<std::pair<std::pair<std::int64_t, int>, Arque *>> keyed;
  keyed.reserve(incoming_count_);
  for (Arque *arc : incoming()) {
    Node *source = arc->source();
    if (!source || source->home() != net || !net) continue;
    keyed.push_back({{source->order(), source->arc_position(arc)}, arc});
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<Arque *> result;
  result.reserve(keyed.size());
  for (auto &k : keyed) result.push_back(k.second);
  return result;
}

// Both halves use integer division, so an odd height loses one unit: a height of 15 gives 7 plus
// 7.
int GraphBase::ascent() { return height() / 2; }

int GraphBase::descent() { return height() / 2; }

bool GraphBase::is_selectable() { return selectable != 0; }

Arque *GraphBase::add_arc(GraphBase *, std::uint32_t) { return nullptr; }

void GraphBase::set_label(const char *text) {
  label = make_plain_label(text, default_font_attribute, 0, this);
}

void GraphBase::set_residue(const char *text) { residue = make_plain_label(text, 107, 4, this); }

std::uint32_t GraphBase::fill_color() { return colour; }

// Answers whether the colour actually changed.
bool GraphBase::set_fill_color(std::uint32_t value) {
  if (colour == value) return false;
  colour = value;
  return true;
}
