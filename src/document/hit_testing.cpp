// What lies under a point of the canvas: one pass over the nodes, then the arcs, then the compartments.
#include <algorithm>
#include <cmath>

#include "document/arc_geometry.h"
#include "document/hit_index.h"
#include "document/line.h"
#include "document/network.h"

namespace {

// Optional outputs of a search; a null slot means the caller does not want that value.
struct Hit {
  Line **line_out;
  Char **element_out;
  float *x_out;
  void element(Char *e) const {
    if (element_out) *element_out = e;
  }
  void x(float value) const {
    if (x_out) *x_out = value;
  }
};

// A node's state label, its box (an ellipse for a molecule) and its label. Answers true when the search
// ends here, with the answer in found.
bool find_in_node(Node &node, float lx, float ly, bool dragging, const Hit &hit, Char *&found) {
  // The node's x and y are its centre. The half height uses integer division, so h=15 puts the top
  // 7 units above the centre.
  const float w = node.width();
  const int h = node.height();
  const float nl = node.x - w / 2, nt = node.y - static_cast<float>(h / 2);
  if (node.residue) {
    Char &r = *node.residue;
    const float rw = r.width();
    const int rh = r.height();
    // The residue is tested before the body, so a point where the two overlap goes to the residue.
    // Its box reaches from r.y-11 down to r.y-10+rh+1, with one unit of slack on each side.
    if (r.x - 1 <= lx && lx <= r.x + rw + 1 && r.y - 11 <= ly &&
        ly <= r.y - 10 + static_cast<float>(rh) + 1) {
      hit.element(&node);
      hit.x(lx - r.x);
      // Null element and x slots keep the node and the offset set just above.
      found = r.find(lx, ly, hit.line_out, nullptr, nullptr);
      if (!found) found = &node;
      return true;
    }
  }
  bool inside;
  if (node_kind(node.type) == kNodeMolecule) {
    // The ellipse's semi-axes grow by 4. For w=40 and h=20, ax=24 and ay=14, so a point 20 right
    // of the centre gives ex≈0.83, which is inside.
    const double ax = w / 2.0 + 4, ay = h / 2.0 + 4;
    const double ex = (lx - node.x) / ax, ey = (ly - node.y) / ay;
    inside = ex * ex + ey * ey <= 1;
  } else {
    inside = nl - 4 <= lx && lx <= nl + w + 4 && nt - 4 <= ly && ly <= nt + static_cast<float>(h) + 4;
  }
  if (!inside) return false;
  // During a drag the label is not searched; the node answers directly.
  if (dragging) {
    found = &node;
    return true;
  }
  hit.element(&node);
  hit.x(lx - nl);
  found = nullptr;
  // The label is searched in coordinates relative to the node's top-left corner.
  if (node.label) found = node.label->find(lx - nl, ly - nt, hit.line_out, hit.element_out, hit.x_out);
  // A non-selectable node with no label hit still ends the search, with found left null.
  if (!found && node.selectable) found = &node;
  return true;
}

// A label laid out at P plus its own position.
bool find_in_arc_label(Arque &arc, CharPtr &label, float px, float py, float lx, float ly, const Hit &hit,
                       Char *&found) {
  if (!label) return false;
  // The label's position is relative to P. The vertical test spans the label's ascent above its
  // baseline and its descent below it.
  const float left = px + label->x, base = py + label->y;
  if (lx < left || lx > left + label->width()) return false;
  if (ly < base - static_cast<float>(label->ascent()) || ly > base + static_cast<float>(label->descent()))
    return false;
  hit.element(&arc);
  // The label's find receives coordinates relative to P, not to the label's own left edge.
  found = label->find(lx - px, ly - py, hit.line_out, hit.element_out, hit.x_out);
  return true;
}

bool find_on_arc(Arque &arc, float lx, float ly, const Hit &hit, Char *&found) {
  // The squared distance e²/norm from the line must stay under 50, which is about 7.07 units. The
  // point must also lie within the endpoints' box grown by 4. When a and b are both zero, the line
  // test is skipped.
  const double a = arc.line_a, b = arc.line_b;
  const double norm = a * a + b * b;
  if (norm > 0) {
    const double e = lx * b - ly * a + arc.line_c;
    const double d = e * e / norm;
    if (d < 50 && std::fmin(arc.x1, arc.x2) - 4 <= lx && lx <= std::fmax(arc.x1, arc.x2) + 4 &&
        std::fmin(arc.y1, arc.y2) - 4 <= ly && ly <= std::fmax(arc.y1, arc.y2) + 4) {
      hit.x(lx - arc.x);
      found = &arc;
      return true;
    }
  }
  // Labels are searched only while they are shown. Stoichiometry uses the same anchors as the
  // label and the residue.
  if (show_kinetics) {
    if (find_in_arc_label(arc, arc.label, arc.label_x, arc.label_y, lx, ly, hit, found)) return true;
    if (find_in_arc_label(arc, arc.residue, arc.residue_x, arc.residue_y, lx, ly, hit, found)) return true;
  }
  if (show_stoichiometry) {
    if (find_in_arc_label(arc, arc.src_stoichiometry, arc.label_x, arc.label_y, lx, ly, hit, found))
      return true;
    if (find_in_arc_label(arc, arc.dst_stoichiometry, arc.residue_x, arc.residue_y, lx, ly, hit, found))
      return true;
  }
  return false;
}

// The label, then the border of the compartment with the side grabbed.
bool find_on_compartment(Compart &comp, float lx, float ly, const Hit &hit, Char *&found) {
  const float cx = comp.x, cy = comp.y, cw = comp.width();
  const int ch_int = comp.height();
  const float ch = static_cast<float>(ch_int);
  const float R = cx + cw, B = cy + ch;
  // Reset on every test, so a miss, or a hit away from a side's middle, leaves -1.
  comp.active_handle = -1;
  hit.x(lx - cx);
  if (comp.label) {
    // Tested where the compartment draws its label: centred, its baseline 20 units above the bottom.
    Char &label = *comp.label;
    const float lw = label.width();
    const float left = std::floor(cx + (cw - lw) / 2), base = std::floor(B - 20);
    if (left <= lx && lx <= left + lw && base - static_cast<float>(label.ascent()) <= ly &&
        ly <= base + static_cast<float>(label.descent())) {
      // Coordinates relative to the label's own origin. No element slot is passed, so the
      // compartment is not reported there.
      found = label.find(lx - left + label.x, ly - base + label.y, hit.line_out, nullptr, hit.x_out);
      return true;
    }
  }
  // Bands 10 units wide, centred on each side, where grabbing the border sets a handle.
  const float mid_y0 = cy + (ch - 10) / 2, mid_y1 = cy + (ch + 10) / 2;
  const float mid_x0 = cx + (cw - 10) / 2, mid_x1 = cx + (cw + 10) / 2;
  if (comp.shape == kCompartEllipse) {
    const double ecx = cx + cw / 2.0, ecy = cy + ch / 2.0, ax = cw / 2.0, ay = ch / 2.0;
    if (ax <= 0 || ay <= 0) return false;
    const double dx = lx - ecx, dy = ly - ecy;
    if ((dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) > 1) return false;
    // Only a ring 12 units thick inside the outline hits, so points deep inside fall through.
    // Handle 0 is the left side, 1 the right, 2 the top and 3 the bottom.
    const double ix = ax - 12, iy = ay - 12;
    if (ix > 0 && iy > 0 && (dx * dx) / (ix * ix) + (dy * dy) / (iy * iy) <= 1) return false;
    if (mid_y0 <= ly && ly <= mid_y1)
      comp.active_handle = lx > ecx ? 1 : 0;
    else if (std::fabs(dx) <= 10)
      comp.active_handle = ly > ecy ? 3 : 2;
    found = &comp;
    return true;
  }
  const bool in_x = cx - 4 <= lx && lx <= R + 4, in_y = cy - 4 <= ly && ly <= B + 4;
  const bool middle_y = mid_y0 <= ly && ly <= mid_y1, middle_x = mid_x0 <= lx && lx <= mid_x1;
  // Each border strip runs from 4 units outside the edge to 8 units inside it. The left and right
  // sides are tested first, so corners go to them.
  if (in_y && cx - 4 <= lx && lx <= cx + 8) {
    if (middle_y) comp.active_handle = 0;
  } else if (in_y && R - 8 <= lx && lx <= R + 4) {
    if (middle_y) comp.active_handle = 1;
  } else if (in_x && cy - 4 <= ly && ly <= cy + 8) {
    if (middle_x) comp.active_handle = 2;
  } else if (in_x && B - 8 <= ly && ly <= B + 4) {
    if (middle_x) comp.active_handle = 3;
  } else {
    return false;
  }
  found = &comp;
  return true;
}

// Box accumulation: a box that meets a non-finite value holds every point.
void extend(HitIndex::Box &box, float left, float top, float right, float bottom) {
  // The infinite box fails bounded, so it lands in wide and every query looks at it.
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom))) {
    box = {-INFINITY, -INFINITY, INFINITY, INFINITY};
    return;
  }
  // One unit of slack keeps rounding in the full test inside the box.
  box.left = std::fmin(box.left, left - 1);
  box.top = std::fmin(box.top, top - 1);
  box.right = std::fmax(box.right, right + 1);
  box.bottom = std::fmax(box.bottom, bottom + 1);
}

// Inverted, so the first extend sets every side.
constexpr HitIndex::Box kEmpty = {INFINITY, INFINITY, -INFINITY, -INFINITY};

void extend_by_label(HitIndex::Box &box, const CharPtr &label, float px, float py) {
  if (!label) return;
  const float left = px + label->x, base = py + label->y;
  extend(box, left, base - static_cast<float>(label->ascent()), left + label->width(),
         base + static_cast<float>(label->descent()));
}

}  // namespace

// Only marks the boxes as due; find builds them at the next query made while the layout is clean.
void defer_hit_index(Network &net) {
  if (!net.hit_index) net.hit_index = std::make_shared<HitIndex>();
  net.hit_index->pending = true;
  net.hit_index->laid_out_nodes = net.nodes().size();
}

void build_hit_index(Network &net) {
  if (!net.hit_index) net.hit_index = std::make_shared<HitIndex>();
  HitIndex &index = *net.hit_index;
  index.pending = false;
  index.laid_out_nodes = net.nodes().size();
  index.nodes.clear();
  index.arc_counts.clear();
  index.arcs.clear();
  index.arc_nodes.clear();
  index.arc_slots.clear();
  const auto &nodes = net.nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node &node = *nodes[i];
    const float w = node.width();
    const int h = node.height();
    const float nl = node.x - w / 2, nt = node.y - static_cast<float>(h / 2);
    HitIndex::Box box = kEmpty;
    // The node box covers the body rectangle grown by 4, which contains the molecule ellipse and
    // the label. The residue box matches the one find_in_node tests.
    extend(box, nl - 4, nt - 4, nl + w + 4, nt + static_cast<float>(h) + 4);
    if (node.residue) {
      Char &r = *node.residue;
      extend(box, r.x - 1, r.y - 11, r.x + r.width() + 1, r.y - 10 + static_cast<float>(r.height()) + 1);
    }
    index.nodes.push_back(box);
    // Each node's arc count is recorded so that find can notice arcs that came or went later.
    index.arc_counts.push_back(static_cast<std::uint32_t>(node.arc_count()));
    for (std::size_t j = 0; j < node.arcs().size(); ++j) {
      Arque &arc = *node.arcs()[j];
      HitIndex::Box a = kEmpty;
      // Every label is included whatever the show flags are, so toggling those flags needs no
      // rebuild.
      extend(a, std::fmin(arc.x1, arc.x2) - 4, std::fmin(arc.y1, arc.y2) - 4, std::fmax(arc.x1, arc.x2) + 4,
             std::fmax(arc.y1, arc.y2) + 4);
      extend_by_label(a, arc.label, arc.label_x, arc.label_y);
      extend_by_label(a, arc.residue, arc.residue_x, arc.residue_y);
      extend_by_label(a, arc.src_stoichiometry, arc.label_x, arc.label_y);
      extend_by_label(a, arc.dst_stoichiometry, arc.residue_x, arc.residue_y);
      index.arcs.push_back(a);
      index.arc_nodes.push_back(static_cast<std::uint32_t>(i));
      index.arc_slots.push_back(static_cast<std::uint32_t>(j));
    }
  }
  index.node_grid.build(index.nodes);
  index.arc_grid.build(index.arcs);
}

Char *Network::find(float px, float py, Line **line_out, Char **element_out, float *x_out) {
  // Align 0 shifts the point by the full height and align 1 by half of it; any other value leaves
  // it as it is.
  if (align == 0)
    py += static_cast<float>(height());
  else if (align == 1)
    py += static_cast<float>(height() / 2);
  const float lx = px - x, ly = py - y;
  // The slot holds label lines only: null stands for the network itself.
  if (line_out) *line_out = nullptr;
  const Hit hit{line_out, element_out, x_out};
  Char *found = nullptr;
  // The boxes stand for the elements only while nothing changed since they were taken.
  if (hit_index && hit_index->pending && !layout_dirty()) build_hit_index(*this);
  const HitIndex *index = hit_index.get();
  // A dirty layout or a changed node count discards the index, and the full scan below runs
  // instead.
  if (index && (layout_dirty() || index->nodes.size() != nodes_.size())) index = nullptr;

  // The nodes whose box holds the point, then the arcs likewise, each in the order of the full visit.
  const bool node_hit =
      index ? index->node_grid.visit(lx, ly,
                                     [&](std::uint32_t i) {
                                       Node *node = nodes_[i];
                                       // The cheap box test comes first. The dragged node is
                                       // skipped, so it never answers itself.
                                       return index->nodes[i].holds(lx, ly) && node != drag_node &&
                                              find_in_node(*node, lx, ly, drag_node != nullptr, hit, found);
                                     })
            : std::any_of(nodes_.begin(), nodes_.end(), [&](Node *node) {
                return node != drag_node && find_in_node(*node, lx, ly, drag_node != nullptr, hit, found);
              });
  // Nodes take precedence over arcs, and arcs over compartments.
  if (node_hit) return found;

  bool stale = false;
  if (index &&
      index->arc_grid.visit(lx, ly,
                            [&](std::uint32_t k) {
                              if (!index->arcs[k].holds(lx, ly)) return false;
                              Node *node = nodes_[index->arc_nodes[k]];
                              // Only this node's count is compared. A mismatch stops the grid
                              // walk, and every arc is then scanned.
                              if (node->arcs().size() != index->arc_counts[index->arc_nodes[k]]) {
                                stale = true;  // arcs came or went since: every arc is tested below
                                return true;
                              }
                              return find_on_arc(*node->arcs()[index->arc_slots[k]], lx, ly, hit, found);
                            }) &&
      !stale)
    return found;
  // When the grid walk found nothing and nothing was stale, the full arc scan is skipped.
  if (!index || stale)
    for (Node *node : nodes_)
      for (Arque *arc : node->arcs())
        if (find_on_arc(*arc, lx, ly, hit, found)) return found;

  // Compartments are not indexed and are always scanned in full.
  for (Compart *comp : compartments_)
    if (find_on_compartment(*comp, lx, ly, hit, found)) return found;
  return nullptr;
}
