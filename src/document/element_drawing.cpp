// How nodes, arcs and a whole network look, drawn through the drawing primitives so that the screen,
// the PDF and the SVG targets show the same picture.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/hit_index.h"
#include "document/network.h"
#include "document/screen_batch.h"
#include "document/svg_device.h"

namespace {

std::uint32_t background() { return dark_mode ? 0u : 7u; }

// Clip rectangles are window pixels on the screen and drawing units in the files.
void push_element_clip(double x, double y, double w, double h) {
  // On the screen the clip is in window pixels, so the drawing-unit box is multiplied by zoom; the
  // file targets take it as is. For example, a box at x = 10 with zoom 2 clips from pixel 20 on
  // the screen, but from 10 in a PDF.
  const double scale = (svg_device || pdf_device) ? 1.0 : zoom;
  push_clip(static_cast<float>(x * scale), static_cast<float>(y * scale), static_cast<float>(w * scale),
            static_cast<float>(h * scale));
}

void box(double x, double y, double w, double h) {
  fill_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void round_box(double x, double y, double w, double h, double r) {
  fill_round_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
                  static_cast<float>(std::max(r, 0.0)));
}

void ellipse(double x, double y, double w, double h) {
  fill_ellipse(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h),
               64);
}

// The three-step shadow of a highlighted node: shape(d) draws the shape moved by d on both axes.
template <typename Shape>
void shadow(Shape shape) {
  // The layers go from farthest (offset 6) to nearest (offset 4), so each nearer layer covers the
  // one before it. The node's own shape is drawn afterwards, over all three.
  const std::uint32_t colours[3] = {dark_mode ? 0u : 48u, 0xA0A0A000u, dark_mode ? 48u : 30u};
  const int offsets[3] = {6, 5, 4};
  for (int i = 0; i < 3; ++i) {
    set_color(colours[i]);
    shape(offsets[i]);
  }
}

// Outline colour, fill colour and border width of a node as its state shows it.
struct NodeLook {
  std::uint32_t outline, fill;
  int border;
};

// The checks run in a fixed order, and a later one overrides the outline colour of an earlier one,
// so selection wins over multi_conc, display and highlight. Each state that applies adds one to
// the border. For example, a selected, hovered node of thickness 1 gets a border of 3. Fog
// lightens the outline last, whichever colour won. A highlight of 255 means no highlight.
NodeLook node_look(const Node &node) {
  NodeLook look{dark_mode ? dark_color(node.colour) : node.colour,
                dark_mode ? dark_color(node.bg_color) : node.bg_color, node.thickness};
  if (node.highlight != 255) {
    look.fill = dark_mode ? dark_color(node.highlight) : node.highlight;
    look.outline = 5;
    ++look.border;
  } else if ((node.type & kNodeBorder) && node.foggy) {
    look.fill = lighten_color(look.fill, dark_mode ? 100 : 200);
  }
  if (node.display) {
    look.outline = dark_mode ? 6 : 4;
    ++look.border;
  }
  if (node.multi_conc) {
    look.outline = 5;
    ++look.border;
  }
  if (node.selected) {
    look.outline = dark_mode ? 3 : 1;
    ++look.border;
  }
  if (node.hovered) ++look.border;
  if (node.foggy) look.outline = lighten_color(look.outline, 200);
  return look;
}

// Each filled kind draws its outline shape grown by b on every side, then the fill shape at (X, Y,
// w, h), which leaves a ring b wide. Plain nodes get no fill. They are framed only when selected
// or hovered: an outline box grown by b/2 with a background box shrunk by b/2, a ring of width b
// centred on the edge.
void paint_node_shape(Node &node, const NodeLook &look, double X, double Y, float w, int h) {
  const std::uint32_t outline = look.outline, fill = look.fill;
  const int b = look.border;
  const bool bordered = (node.type & kNodeBorder) != 0, shared = (node.type & kNodeShared) != 0;
  const double t = node.thickness;
  switch (node_kind(node.type)) {
    case kNodePlain:
      if (node.selected || node.hovered) {
        set_color(outline);
        box(X - b / 2.0, Y - b / 2.0, w + b, h + b);
        set_color(background());
        box(X + b / 2.0, Y + b / 2.0, w - b, h - b);
      }
      break;
    case kNodeGene:
      if (b > 0) {
        set_color(outline);
        box(X - b, Y - b, w + 2 * b, h + 2 * b);
      }
      set_color(fill);
      box(X, Y, w, h);
      if (shared && bordered) {
        set_color(outline);
        // h is an int, so the fifths are whole units. With h = 23 the band starts 18 below Y and
        // is 6 high, 2 more than h/5 so that it covers the bottom edge.
        box(X - 1, Y + 4 * h / 5, w + 2, h / 5 + 2);
      } else if (shared && b > 0) {
        set_color(outline);
        box(X - b, Y + 4 * h / 5, w + 2 * b, t);
      }
      break;
    case kNodeProtein:
      if (node.highlight != 255) shadow([&](int d) { round_box(X + d, Y + d, w, h, 6); });
      set_color(outline);
      round_box(X - b, Y - b, w + 2 * b, h + 2 * b, 6);
      set_color(fill);
      // A shared protein with a border shows its outline colour in its lowest fifth.
      if (shared && bordered) push_element_clip(X, Y - 2, w + 3, 4 * h / 5);
      // The inner radius 6 - b keeps the fill's corners parallel to the outline's. round_box turns
      // a negative radius into 0 when b exceeds 6.
      round_box(X, Y, w, h, 6 - b);
      if (shared && bordered) pop_clip();
      if (shared && !bordered) {
        set_color(outline);
        box(X, Y + 3 * h / 4, w, t);
      }
      break;
    case kNodeMolecule: {
      // The ellipse is drawn 2 units beyond the node box on each side, 4 wider and 4 taller than
      // the box.
      const double h4 = h + 4;
      if (node.highlight != 255)
        shadow([&](int d) { ellipse(X - 2 - b + d, Y - 2 - b + d, w + 4 + 2 * b, h4 + 2 * b); });
      if (b > 0) {
        set_color(outline);
        ellipse(X - 2 - b, Y - 2 - b, w + 4 + 2 * b, h4 + 2 * b);
      }
      set_color(fill);
      // The clip ends at Y + 3h/4, so the lowest quarter of the fill is not drawn and the outline
      // colour shows there.
      if (shared && bordered) push_element_clip(X - 2, Y - 4, w + 6, 3 * h / 4 + 4);
      ellipse(X - 2, Y - 2, w + 4, h4);
      if (shared && bordered) pop_clip();
      if (shared && !bordered) {
        set_color(outline);
        draw_ellipse_chord(static_cast<float>(X - 2), static_cast<float>(Y - 2), w + 4,
                           static_cast<float>(h4), static_cast<float>(t));
      }
      break;
    }
    case kNodeReceptor:
      if (b > 0) {
        set_color(outline);
        fill_chevron_box(static_cast<float>(X - b), static_cast<float>(Y - b), w + 2 * b,
                         static_cast<float>(h + 2 * b), 10);
      }
      set_color(fill);
      fill_chevron_box(static_cast<float>(X), static_cast<float>(Y), w, static_cast<float>(h), 10);
      break;
    default:
      break;
  }
}

}  // namespace

void Node::draw(float x_origin, float y_origin, bool paint) {
  const float w = width();
  const int h = height();
  // Node x and y are the centre. The label and state positions below are set even when paint is
  // false, so a measuring pass still places them.
  const double left = x - w / 2.0, top = y - h / 2.0;
  const double X = left + x_origin, Y = top + y_origin;
  NodeLook look{};
  if (paint) {
    look = node_look(*this);
    if (svg_device) svg_device->begin_group();
    set_line_style(1, false);
    paint_node_shape(*this, look, X, Y, w, h);
  }

  if (label) {
    label->x = 5;
    // The label's position is relative to the node box's top-left corner. Its baseline sits 4
    // below the ascent, moved down for receptors, nodes with a state, and molecules with a label
    // wider than 50, and moved up by 2 for shared nodes.
    float baseline = static_cast<float>(label->ascent() + 4);
    const std::uint32_t k = node_kind(type);
    if (k == kNodeReceptor) {
      baseline += 7;
    } else if (residue) {
      baseline += 2;
    } else if (k == kNodeMolecule && label->width() > 50) {
      baseline += 2;
      label->x += 8;
    }
    if (type & kNodeShared) baseline -= 2;
    label->y = baseline;
    if (label->kind() == kind_network && owner()) {
      Network *inner = static_cast<Network *>(label.get());
      // A network used as a label gets its owner's view rectangle, so its own culling tests
      // against the same visible area.
      std::copy(std::begin(owner()->view), std::end(owner()->view), std::begin(inner->view));
    }
    label->draw(static_cast<float>(X), static_cast<float>(Y), paint);
  }
  if (residue) {
    // The state label's position is in the network's coordinates, so it is drawn with the bare
    // origin rather than the box corner.
    residue->x = static_cast<float>(left + 10);
    residue->y = static_cast<float>(top);
    if (paint) {
      // The state bubble behind the state label.
      const double rx = residue->x + x_origin, ry = residue->y + y_origin;
      const int b = look.border;
      const int r = residue->height() + 2;
      // The bubble is never narrower than it is tall. For example, state text 12 high and 3 wide
      // gives r = 14 and W = max(11, 14) = 14, a circle.
      const double W = std::max(static_cast<double>(residue->width()) + 8, static_cast<double>(r));
      set_color(look.outline);
      ellipse(rx - b - 4, ry - b - r / 2 - 3, W + 2 * b, r + 2 * b);
      set_color(background());
      ellipse(rx - 4, ry - r / 2 - 3, W, r);
    }
    residue->draw(x_origin, y_origin + 1, paint);
  }
  if (paint && svg_device) svg_device->end_group();
}

void Arque::draw(float x_origin, float y_origin, bool paint) {
  // The arc is placed even when nothing is painted, so the positions it sets (such as the tip and
  // base points used below) stay current.
  place_arc(*this, x_origin, y_origin, paint);
  if (!paint) return;

  std::uint32_t c = dark_mode ? dark_color(colour) : colour;
  float t = thickness;
  if (selected) {
    c = dark_mode ? 3 : 1;
    t += 1;
  }
  if (hovered) t += 1;
  if (foggy) c = lighten_color(c, 200);
  const std::uint32_t bg = background();

  const double ddx = static_cast<double>(x2) - x1, ddy = static_cast<double>(y2) - y1;
  const double length_sq = ddx * ddx + ddy * ddy;
  const float length = static_cast<float>(std::sqrt(length_sq));
  if (svg_device) svg_device->begin_group();
  if (length > 0) {
    set_color(c);
    set_line_style(t, false);
    push_transform(x1 + x_origin, y1 + y_origin, angle);
    // The body is a rectangle t thick centred on the arc line, in a frame turned by the arc's
    // angle. Product arcs run 5 units past the end.
    fill_rect(0, -t / 2, type == kArcProduct ? length + 5 : length, t);
    pop_transform();
  }
  // Arcs shorter than about 1.7 units (squared length under 3) get no square or heads. The SVG
  // group is closed before the early return.
  if (length_sq < 3) {
    if (svg_device) svg_device->end_group();
    return;
  }
  set_color(c);
  if (arc_reaction_like(type)) {
    push_transform((x1 + x2) / 2 + x_origin, (y1 + y2) / 2 + y_origin, angle);
    fill_rect(-7, -7, 14, 14);
    set_color(bg);
    // The background square, inset by t on each side, leaves a hollow square with walls t thick.
    // For example, t = 2 leaves a 10 by 10 hole at -5.
    fill_rect(t - 7, t - 7, 14 - 2 * t, 14 - 2 * t);
    pop_transform();
    set_color(c);
  }
  // When the low four bits are 1, a notched head is also drawn at the start, pointing back, since
  // the angle is turned by 180.
  if ((type & 0xF) == 1) {
    push_transform(x1 + x_origin, y1 + y_origin, angle + 180);
    fill_notched_arrow_head(14, 10, 1);
    pop_transform();
  }
  switch (arc_head_class(type)) {
    case 0:
      break;
    case 2: {
      // A ring 5 units beyond the drawn end, one unit higher.
      const float cx = static_cast<float>(x2 + 5 * ddx / length) + x_origin;
      const float cy = static_cast<float>(y2 + 5 * ddy / length) + y_origin;
      const float r = (t + 8) / 2;
      // The outer box is t + 6 wide and its corner is at cx + 1 - r, so for any t its centre is
      // (cx, cy - 1), the same as the 4 by 4 hole's.
      fill_ellipse(cx + 1 - r, cy - r, t + 6, t + 6, 16);
      set_color(bg);
      fill_ellipse(cx - 2, cy - 3, 4, 4, 16);
      set_color(c);
      break;
    }
    case 3:
      push_transform(x2 + x_origin, y2 + y_origin, angle + 90);
      // A bar 12 wide and t thick across the end, turned square to the arc.
      fill_rect(-6.5f, 0, 12, t);
      pop_transform();
      break;
    case 4:
      push_transform(tip_x + x_origin, tip_y + y_origin, angle);
      // An open arrow: a 16 by 12 head, then a smaller background head inside it with its tip 5
      // units back.
      fill_arrow_head(16, 12, 0);
      set_color(bg);
      fill_arrow_head(9, 4, -5);
      pop_transform();
      set_color(c);
      break;
    case 5:
      push_transform(tip_x + x_origin, tip_y + y_origin, angle - 45);
      // The square turned by 45 degrees shows as a diamond, 7 + t on a side, with a 5 by 5
      // background hole.
      fill_rect(-4 - t / 2, -4 - t / 2, 7 + t, 7 + t);
      set_color(bg);
      fill_rect(-3, -3, 5, 5);
      pop_transform();
      set_color(c);
      break;
    default:
      push_transform(tip_x + x_origin, tip_y + y_origin, angle);
      fill_notched_arrow_head(14, 10, 1);
      pop_transform();
      break;
  }
  if (type & 0x80) {
    // Bit 0x80 adds a short bar across the arc at its base point.
    push_transform(base_x + x_origin, base_y + y_origin, angle + 90);
    fill_rect(-5, -2, 10, 1.5f);
    pop_transform();
  }
  if (svg_device) svg_device->end_group();
}

namespace {

// view is (left, top, width, height). An arc is culled only when both endpoints lie beyond the
// same edge, so an arc crossing the view with its ends on different sides is still drawn.
bool arc_culled(const Arque &arc, float ox, float oy, const std::int32_t *view) {
  const float ax = arc.x1 + ox - view[0], bx = arc.x2 + ox - view[0];
  const float ay = arc.y1 + oy - view[1], by = arc.y2 + oy - view[1];
  return (ax < 0 && bx < 0) || (ax > view[2] && bx > view[2]) || (ay < 0 && by < 0) ||
         (ay > view[3] && by > view[3]);
}

bool node_culled(Node &node, float ox, float oy, const std::int32_t *view) {
  const float w = node.width();
  const int h = node.height();
  // The box's left and top are cut to whole units (h / 2 is integer division). The node counts as
  // visible when its box overlaps the range 0 to width, 0 to height at all.
  const int lx = static_cast<int>(node.x + ox - w / 2 - static_cast<float>(view[0]));
  const int ty = static_cast<int>(node.y + oy - static_cast<float>(h / 2) - static_cast<float>(view[1]));
  return !(static_cast<float>(lx) + w >= 0 && lx <= view[2] && ty + h >= 0 && ty <= view[3]);
}

}  // namespace

void Network::draw(float x_origin, float y_origin, bool paint) {
  LayoutPass pass(*this);
  MeasurePass measuring;
  // On the screen shapes and label text wait and go in few draws (see screen_batch.h).
  std::optional<ScreenBatch> batch;
  if (paint && !svg_device && !pdf_device) batch.emplace();
  // Align 0 puts the network's bottom at the origin, and align 1 its middle (height 40 moves it up
  // by 20). Any other value leaves the top at the origin.
  if (align == 0)
    y_origin -= static_cast<float>(height());
  else if (align == 1)
    y_origin -= static_cast<float>(height() / 2);
  const float ox = x_origin + x, oy = y_origin + y;
  // Compartments are drawn first, so arcs and nodes cover them.
  for (Compart *compartment : compartments_) compartment->draw(ox, oy, paint);
  // A pass that does not paint places the node labels before the arcs are looked at.
  if (!paint)
    for (Node *node : nodes_) node->draw(ox, oy, false);
  // A repaint while nothing has changed since the last pass (the layout flag clear, the boxes taken
  // then) finds every arc placed and the boxes standing: only the arcs in view are drawn, each placing
  // itself, and a scroll costs nothing for the elements out of view.
  const bool settled = paint && !layout_dirty() && hit_index && hit_index->laid_out_nodes == nodes_.size();
  // Reaction-like arcs first: the arcs that end on them read their fresh attachment points. The others
  // wait in a list, so that each arc is looked at once to tell which it is.
  auto take = [&](Arque *arc) {
    // When not settled, every arc's labels are placed, whether in view or not. When paint is false
    // no arc is drawn.
    if (!settled) arc->place_labels(ox, oy);
    if (paint && !arc_culled(*arc, ox, oy, view)) arc->draw(ox, oy, true);
  };
  std::vector<Arque *> later;
  for (Node *node : nodes_)
    for (Arque *arc : node->arcs()) {
      if (arc_reaction_like(arc->type))
        take(arc);
      else
        later.push_back(arc);
    }
  for (Arque *arc : later) take(arc);
  // Nodes are painted after all the arcs, so node shapes cover arc ends.
  if (paint)
    for (Node *node : nodes_)
      if (!node_culled(*node, ox, oy, view)) node->draw(ox, oy, true);
  // The boxes are handed to defer_hit_index after any pass that was not settled.
  if (!settled) defer_hit_index(*this);
}
