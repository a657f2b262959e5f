// Compartments of a network: adding one, node membership, and the check after a move.
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"

// A zero width or height takes the network's own size plus 30, measured before the compartment
// joins it; the width is truncated first, so 101.6 gives 131.
Compart *Network::add_compartment(std::uint32_t shape, float left, float top, float w, float h) {
  // Measured before the compartment joins the network.
  float width_used = w != 0 ? w : static_cast<float>(static_cast<int>(width() + 30));
  float height_used = h != 0 ? h : static_cast<float>(height() + 30);
  Compart *compartment = new Compart(this, shape, left, top, width_used, height_used);
  compartment->colour = 4;
  // Verdana, neither bold nor italic; a bold current font makes the size index 8 steps larger.
  std::uint32_t v = default_font_attribute;
  compartment->label = make_plain_label("Default", (v & 7) | ((v << 5) & 0x700), 0, compartment);
  append_compartment(compartment);
  return compartment;
}

void Network::assign_compartment(Node *node) {
  if (!node) return;
  // The first compartment in array order that contains the node wins; with none, the node leaves
  // its compartment.
  for (Compart *compartment : compartments_)
    if (compartment->contains(node)) {
      node->set_compartment(compartment);
      return;
    }
  node->set_compartment(nullptr);
}

namespace {
double area(Compart *c) {
  double w = c->width(), h = c->height();
  // An ellipse takes the area within its bounding box, w times h times a quarter of pi.
  return c->shape == kCompartRectangle ? w * h : w * 0.7853982 * h;
}
}  // namespace

void Network::check_compartments() {
  std::size_t n = compartments_.size();
  if (n >= 2) {
    for (std::size_t i = 0; i < n; ++i) {
      Compart *a = compartments_[i];
      std::size_t a_at = i;
      for (std::size_t j = i + 1; j < n; ++j) {
        Compart *b = compartments_[j];
        bool a_rectangle = a->shape == kCompartRectangle, b_rectangle = b->shape == kCompartRectangle;
        int relation;
        if (a_rectangle && b_rectangle)
          relation = rectangle_overlap(a, b);
        else if (a_rectangle)
          relation = b->ellipse_rect_overlap(a);
        else if (b_rectangle)
          relation = a->ellipse_rect_overlap(b);
        else
          relation = a->ellipse_overlap(b);
        if (relation == kCompartCrossing) {
          status_message("Compartment overlap.");
        } else if (relation != kCompartApart && area(a) < area(b)) {
          // The larger of two nested compartments is drawn first.
          std::swap(compartments_[a_at], compartments_[j]);
          // a_at follows a to its new slot, so a later swap in this row moves a again and not
          // whatever took its place.
          a_at = j;
          // The swap changes the scan order, so for an id that several elements share the
          // remembered first is reset to unknown and find_id scans again.
          if (indexed_)
            for (Compart *moved : {a, b}) {
              IdEntry *entry = ids_.find(moved->id());
              if (entry && entry->count > 1) entry->first = nullptr;
            }
        }
      }
    }
  }
  // Every node is reassigned after the reorder.
  for (Node *node : nodes_) assign_compartment(node);
}
