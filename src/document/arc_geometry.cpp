/*
 * Derives an arc's drawn geometry from the positions and sizes of its two ends, then places its
 * labels. compute_geometry runs the line between the centre of the source node's box and the
 * centre of the destination's anchor box for this arc type. It clips that line to one edge of each
 * box, shifts both ends sideways for twin arcs, shortens the far end by head class and picks the
 * label and residue spots. place_arc runs it, centres the arc's handle on the segment, and draws
 * or only lays out the labels that the two global flags enable. twin_offset caches its finding in
 * the arc's parallel field, so later layouts skip the search.
 */
#include "document/arc_geometry.h"

#include <cmath>

#include "document/network.h"

// Nonzero makes place_arc draw each arc's kinetic label and residue. compute_geometry still
// computes their places when it is zero.
std::uint8_t show_kinetics = 0;
// Nonzero makes place_arc draw the stoichiometry labels at the kinetic label and residue places,
// each moved 2 units right and down.
std::uint8_t show_stoichiometry = 0;

namespace {

// Four edges, with right = left + width and bottom = top + height.
struct Box {
  double left, top, right, bottom;
};

// The twin shift of both ends; sets parallel on the first computation.
double twin_offset(Arque &arc) {
  // A cached -2 gives +8; any other nonzero state (2, 1 or -1) gives -8.
  if (arc.parallel != 0) return arc.parallel == -2 ? 8 : -8;
  GraphBase *destination = arc.destination();
  // An arc that ends on another arc never counts as a twin.
  if (!destination || destination->kind() != kind_node) return 0;
  Node *source = arc.source();
  // The scan stops at the first null slot. The first other arc to the same destination decides the
  // state. If that arc holds -2, this one takes 2 and -8; otherwise this one takes -2 and +8. So
  // with two fresh twins the first one laid out gets -2, and the second finds it and gets 2.
  for (Arque *other : source->arcs()) {
    if (!other) break;
    if (other == &arc || other->destination() != destination) continue;
    if (other->parallel == -2) {
      arc.parallel = 2;
      return -8;
    }
    arc.parallel = -2;
    return 8;
  }
  if (source->incoming().empty()) return 0;  // no arc of the destination can end on the source
  // A reverse arc, from the destination back to the source, gives this arc the opposite of that
  // arc's 1 state and always a -8 shift.
  for (Arque *other : static_cast<Node *>(destination)->arcs()) {
    if (!other) break;
    if (other->destination() != source) continue;
    arc.parallel = other->parallel == 1 ? -1 : 1;
    return -8;
  }
  return 0;
}

// Callers pass at least one non-null label; main wins when both exist.
float label_width(const CharPtr &main, const CharPtr &other) {
  if (main) return main->width();
  return other->width();
}

}  // namespace

void Arque::compute_geometry() {
  Node *source = source_;
  if (!source) return;
  const double o = twin_offset(*this);

  // Source box: float half width, integer half height.
  const double s_half_w = source->width() / 2;
  // Integer division trims odd heights: a height of 15 gives a half height of 7, so the box is 14
  // tall.
  const int s_half_h = source->height() / 2;
  const double scx = source->x, scy = source->y;
  const Box s{scx - s_half_w, scy - s_half_h, scx - s_half_w + 2 * s_half_w, scy - s_half_h + 2.0 * s_half_h};

  // Destination box from its anchor for this arc's type.
  float d_left = 0, d_top = 0;
  int d_half_w = 0, d_half_h = 0;
  int d_height = 0;
  // For a node destination the anchor is its box. For an arc destination Arque::anchor gives a
  // point or the handle box, depending on this arc's type. With no destination the box shrinks to
  // the source centre.
  if (destination_) {
    destination_->anchor(d_left, d_top, d_half_w, d_half_h, type);
    d_height = destination_->height();
  } else {
    d_left = source->x;
    d_top = source->y;
  }
  const Box d{d_left, d_top, d_left + 2.0 * d_half_w, d_top + 2.0 * d_half_h};
  const double dcx = d_left + d_half_w, dcy = d_top + d_half_h;

  // The centre line y = m x + c.
  const double dx = dcx - scx, dy = dcy - scy;
  double m, c;
  // A vertical line takes a slope of 100000, so x_on stays finite. The angle is then 270 when the
  // destination centre has the smaller y, otherwise 90.
  if (dx == 0) {
    m = 100000;
    c = scy - 100000 * scx;
    angle = dy < 0 ? 270.0f : 90.0f;
  } else {
    m = dy / dx;
    c = scy - m * scx;
    // atan gives -90 to 90 degrees; adding 180 when dx < 0 points the angle at the left half.
    // Example: dx = -10 and dy = 0 give angle 180, and m becomes 0.000001 so that x_on never
    // divides by zero.
    angle = std::atan(static_cast<float>(m)) * 57.29577951289617f;
    if (dx < 0) angle += 180;
    if (m == 0) m = 0.000001;
  }

  // The first rule that holds places each end; x_on answers the line's x at a given y.
  auto x_on = [&](double y) { return (y - c) / m; };
  double ex, ey;
  const double end_top_x = x_on(d.top), end_bottom_x = x_on(d.bottom), end_left_y = m * d.left + c;
  // Example: source centre (0,0) and destination box 100..140 by -10..10 give m = 0.000001. Both
  // top and bottom crossings fall far outside the box. d.left 100 is greater than s.left, and the
  // left crossing y is about 0, so the end lands at (100, 0 + o).
  if (scy < d.top + d_height && d.left <= end_top_x && end_top_x <= d.right) {
    ex = end_top_x - o;
    ey = d.top;
  } else if (d.left <= end_bottom_x && end_bottom_x < d.right - 1) {
    ex = end_bottom_x + o;
    ey = d.bottom + 1;
  } else if (d.left > s.left && d.top <= end_left_y && end_left_y <= d.bottom) {
    ex = d.left;
    ey = end_left_y + o;
  } else {
    ex = d.right;
    // When the line is vertical, m*x+c means nothing, so the right-edge fallback uses the top
    // edge's y.
    ey = dx == 0 ? d.top - o : m * d.right + c - o;
  }
  double sx, sy;
  const double start_top_x = x_on(s.top), start_bottom_x = x_on(s.bottom), start_left_y = m * s.left + c;
  // These rules mirror the end rules. The top edge is used only when the source box's top lies
  // below the destination's top, and the shift o is applied with the opposite sign.
  if (s.top > d.top && s.left <= start_top_x && start_top_x <= s.right) {
    sx = start_top_x + o;
    sy = s.top;
  } else if (s.left <= start_bottom_x && start_bottom_x < s.right - 1) {
    sx = start_bottom_x - o;
    sy = s.bottom;
  } else if (scx > dcx && s.top <= start_left_y && start_left_y <= s.bottom) {
    sx = s.left;
    sy = start_left_y - o;
  } else {
    sx = s.right;
    sy = m * s.right + c + o;
  }

  // Points along the unshortened line, in double precision; L is its single-precision length.
  x1 = static_cast<float>(sx);
  y1 = static_cast<float>(sy);
  tip_x = static_cast<float>(ex);
  tip_y = static_cast<float>(ey);
  float length = static_cast<float>(std::sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy)));
  // A zero length becomes 0.0001 so that every division by L below stays finite.
  if (length == 0) length = 0.0001f;
  const double L = length;
  auto at = [&](double f, float &px, float &py) {
    px = static_cast<float>(sx + f * (ex - sx));
    py = static_cast<float>(sy + f * (ey - sy));
  };
  // Example with L = 200: start_x,y lie 75 units along (f = 0.375), end_x,y lie 125 along, and
  // base_x,y lie 181 along, which is 19 short of the tip.
  at(0.5 - 25 / L, start_x, start_y);
  at(0.5 + 25 / L, end_x, end_y);
  at(1 - 19 / L, base_x, base_y);
  x2 = tip_x;
  y2 = tip_y;
  switch (arc_head_class(type)) {
    case 0:
      if (arc_product_like(type)) at(1 - 5 / L, x2, y2);
      break;
    case 2:
      at(1 - 9 / L, x2, y2);
      tip_x = x2;
      tip_y = y2;
      break;
    case 3:
      at(1 - 6 / L, x2, y2);
      tip_x = x2;
      tip_y = y2;
      break;
    case 4:
      at(1 - 16 / L, x2, y2);
      at(1 - 1 / L, tip_x, tip_y);
      break;
    case 5:
      at(1 - 16 / L, x2, y2);
      at(1 - 10 / L, tip_x, tip_y);
      break;
    default:
      at(1 - 5 / L, x2, y2);
      break;
  }
  // These coefficients satisfy line_b*x - line_a*y + line_c = 0 for every point on the line
  // through (x1,y1) and (x2,y2).
  line_a = x2 - x1;
  line_b = y2 - y1;
  line_c = static_cast<float>(static_cast<double>(y1) * x2 - static_cast<double>(y2) * x1);
  // This divides by the unshortened L, so after a head pulls x2,y2 back, the vector (ux,uy) is a
  // little shorter than 1.
  const double ux = (static_cast<double>(x2) - x1) / L, uy = (static_cast<double>(y2) - y1) / L;

  // Default label places.
  if (src_stoichiometry) src_stoichiometry->draw(0, 0, false);
  if (label) label->draw(0, 0, false);
  if (label || src_stoichiometry) {
    const double w1 = label_width(label, src_stoichiometry);
    const int head = arc_head_class(type);
    double lx, ly;
    // For classes 2 and 5 the label sits beside the destination anchor corner: left of it by the
    // label width when the corner lies left of x2, else 14 to its right. The other cases pick a
    // corner offset by which quadrant the segment heads into.
    if (head == 2 || head == 5) {
      lx = d_left < x2 ? d_left - w1 : d_left + 14.0;
      ly = d_top < y2 ? d_top - 5.0 : d_top + 28.0;
    } else if (y2 >= y1 && x1 > x2) {
      lx = x1 + 4 - 1.3 * ux * ux * w1;
      ly = y1 + 16 - 3 * ux;
    } else if (y2 >= y1) {
      lx = x1 + 4 + 20 * ux;
      ly = y1 - 7 + 25 * uy;
    } else if (x1 <= x2) {
      lx = x1 + 12 + 11 * ux;
      ly = y1 - 17 + 28 * ux;
    } else {
      lx = x1 + 8 + 1.4 * ux * ux * ux * w1;
      ly = y1 - 10 + 10 * uy;
    }
    label_x = static_cast<float>(lx);
    label_y = static_cast<float>(ly);
  }

  if (dst_stoichiometry) dst_stoichiometry->draw(0, 0, false);
  if (residue) residue->draw(0, 0, false);
  if (!residue && !dst_stoichiometry) return;
  // Only inhibition, activation and reaction-like arcs get a new residue place; other arcs keep
  // residue_x,y unchanged.
  if (type != kArcInhibition && type != kArcActivation && !arc_reaction_like(type)) return;
  const double w2 = label_width(residue, dst_stoichiometry);
  double rx, ry;
  if (y2 >= y1 && x1 > x2) {
    rx = x2 + 4 - 11 * ux;
    ry = y2 - 17 - 32 * ux;
  } else if (y2 >= y1) {
    rx = x2 - 1.4 * ux * ux * w2;
    ry = y2 - 6 - 8 * uy;
  } else if (x1 > x2) {
    rx = x2 + 4 - 20 * ux;
    ry = y2 - 6 - 25 * uy;
  } else {
    rx = x2 + 4 - 1.3 * ux * ux * w2;
    ry = y2 + 20 - 3 * ux;
  }
  residue_x = static_cast<float>(rx);
  residue_y = static_cast<float>(ry);
}

// Example: x1 = 0, x2 = 100 and a reaction-like width of 14 give arc.x = 43, so the 14-wide handle
// spans 43..57 around the midpoint 50.
void place_arc(Arque &arc, float dx, float dy, bool paint) {
  arc.compute_geometry();
  arc.x = arc.x1 + ((arc.x2 - arc.x1) - arc.width()) / 2;
  arc.y = arc.y1 + ((arc.y2 - arc.y1) - static_cast<float>(arc.height())) / 2;
  if (show_kinetics) {
    if (arc.label) arc.label->draw(arc.label_x + dx, arc.label_y + dy, paint);
    if (arc.residue) arc.residue->draw(arc.residue_x + dx, arc.residue_y + dy, paint);
  }
  if (show_stoichiometry) {
    if (arc.src_stoichiometry) arc.src_stoichiometry->draw(arc.label_x + dx + 2, arc.label_y + dy + 2, paint);
    if (arc.dst_stoichiometry)
      arc.dst_stoichiometry->draw(arc.residue_x + dx + 2, arc.residue_y + dy + 2, paint);
  }
}

// Lays out without painting.
void Arque::place_labels(float dx, float dy) { place_arc(*this, dx, dy, false); }
