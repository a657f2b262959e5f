/*
 * Models a compartment of a network as a rectangle or an ellipse whose size is held in
 * cached_width and cached_height. The size grows to fit the label and changes through handle
 * drags. Hit tests and overlap tests classify nodes and other compartments against the outline,
 * and drawing paints nested borders, the centred label and the handles. Moves, drags and label
 * growth mark the whole tree's layout dirty, so every cached size is recomputed.
 */
#include "document/compart.h"

#include <cmath>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/svg_device.h"

// The row values 0 and 1 are the codes that set_type accepts.
const MenuRow Compart::shape_menu_rows[2] = {{"&Rectangle", 0, false}, {"&Ellipse", 1, false}};

Fl_Menu_Item *Compart::menus[4] = {nullptr, nullptr, nullptr, nullptr};

// A new compartment is in no array (in_array_ is false) until its network takes it; graph_kind_
// lets layout_top reach the network without a virtual call.
Compart::Compart(Network *net, std::uint32_t shape_code, float left, float top, float w, float h)
    : shape(shape_code), network_(net) {
  graph_kind_ = kind_compart;
  x = left;
  y = top;
  cached_width = w;
  cached_height = h;
  font = 6;
  parent = net;
}

// in_array_ and members_ keep their defaults, so the copy is in no array and holds no nodes until
// the network adds them.
Compart::Compart(const Compart &other, Network *net)
    : GraphBase(other), active_handle(other.active_handle), shape(other.shape), network_(net) {
  for (int i = 0; i < 5; ++i) geometry[i] = other.geometry[i];
  parent = net;
  label = copy_label(other.label, this);
  residue = copy_label(other.residue, this);
}

// The removed flag makes sure drop_compartment runs at most once. The loop ends only because each
// set_compartment(nullptr) takes its node out of members_.
Compart::~Compart() {
  if (!removed) {
    removed = 1;
    if (in_array_ && network_) network_->drop_compartment(this);
  }
  while (!members_.empty()) members_.back()->set_compartment(nullptr);
}

// When new_parent is not a network, the copy has no network_ but still gets new_parent as its
// parent.
Char *Compart::clone(Char *new_parent) {
  Network *net =
      new_parent && new_parent->kind() == kind_network ? static_cast<Network *>(new_parent) : nullptr;
  Compart *copy = new Compart(*this, net);
  copy->parent = new_parent;
  return copy;
}

// While the layout is dirty, the stored width only grows to the label width plus 10, and never
// shrinks. For example, a label 50 wide raises a cached width of 40 to 60.
float Compart::width() {
  if (layout_dirty() && label) {
    float least = label->width() + 10;
    if (cached_width < least) cached_width = least;
  }
  return cached_width;
}

int Compart::height() { return static_cast<int>(cached_height); }

bool Compart::move_to(float new_x, float new_y) {
  x = new_x;
  y = new_y;
  set_layout_dirty();
  return true;
}

Fl_Menu_Item *Compart::popup_menu(int index) { return index >= 0 && index < 4 ? menus[index] : nullptr; }

// The anchor is the top-left corner, not the centre; the arc type plays no part.
void Compart::anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t) {
  left = x;
  top = y;
  half_width = static_cast<int>(width() / 2);
  half_height = height() / 2;
}

// Code 0 selects kCompartRectangle and 1 selects kCompartEllipse; any other value is refused and
// leaves the shape as it was.
bool Compart::set_type(std::uint32_t value) {
  if (value > 1) return false;
  std::uint32_t old = shape;
  shape = value == 0 ? kCompartRectangle : kCompartEllipse;
  return old != shape;
}

void Compart::remove() { delete this; }

void Compart::bounds(float &left, float &top, int &right, int &bottom) {
  left = x;
  top = y;
  right = static_cast<int>(x + width());
  bottom = static_cast<int>(y + static_cast<float>(height()));
}

// An ellipse holds only points strictly inside it, and a degenerate one holds none. The centre's y
// uses integer h/2, so for h = 41 it sits 20 below the top while b is 20.5.
bool Compart::contains(const Char *element) {
  float ex = element->x, ey = element->y;
  float w = width();
  int h = height();
  if (shape == kCompartRectangle) return x <= ex && ex < x + w && y <= ey && ey < y + static_cast<float>(h);
  double a = w / 2.0, b = h * 0.5;
  if (!(a > 0) || !(b > 0)) return false;
  double cx = x + w / 2.0, cy = y + static_cast<double>(h / 2);
  double dx = ex - cx, dy = ey - cy;
  return dx * dx / (a * a) + dy * dy / (b * b) < 1;
}

namespace {
struct Outline {
  double left, top, w, h;
  double cx() const { return left + w / 2; }
  double cy() const { return top + h * 0.5; }
  double a() const { return w / 2; }
  double b() const { return h * 0.5; }
};

Outline outline_of(Compart *c) { return {c->x, c->y, c->width(), static_cast<double>(c->height())}; }

// The test is strictly greater than 1, so points on the outline count as inside.
bool outside_ellipse(const Outline &e, double px, double py) {
  double a = e.a(), b = e.b();
  if (!(a > 0) || !(b > 0)) return true;  // a degenerate ellipse holds nothing
  double dx = px - e.cx(), dy = py - e.cy();
  return dx * dx / (a * a) + dy * dy / (b * b) > 1;
}

// The edges count as inside.
bool outside_rectangle(const Outline &r, double px, double py) {
  return px < r.left || px > r.left + r.w || py < r.top || py > r.top + r.h;
}

// Samples the outline of the ellipse self at one point per degree, starting at its rightmost point.
int sampled_relation(const Outline &self, const Outline &other, bool other_is_ellipse) {
  bool seen_in = false, seen_out = false;
  double cx = self.cx(), cy = self.cy(), a = self.a(), b = self.b();
  for (int degree = 90; degree < 450; ++degree) {
    // The factor converts degrees to radians. Degree 90 gives sin 1 and cos 0, which is the
    // rightmost point.
    double theta = degree * 0.01745329252;
    double px = cx + a * std::sin(theta), py = cy + b * std::cos(theta);
    bool out = other_is_ellipse ? outside_ellipse(other, px, py) : outside_rectangle(other, px, py);
    (out ? seen_out : seen_in) = true;
    if (seen_in && seen_out) return kCompartCrossing;
  }
  if (!seen_out) return kCompartFirstInside;
  // Every sample outside: the other lies inside this ellipse when its centre does (outline included).
  if (a > 0 && b > 0) {
    double dx = other.cx() - cx, dy = other.cy() - cy;
    if (dx * dx / (a * a) + dy * dy / (b * b) <= 1) return kCompartSecondInside;
  }
  return kCompartApart;
}
}  // namespace

int Compart::ellipse_overlap(Compart *other) {
  return sampled_relation(outline_of(this), outline_of(other), true);
}

int Compart::ellipse_rect_overlap(Compart *rectangle) {
  return sampled_relation(outline_of(this), outline_of(rectangle), false);
}

// The horizontal relation is worked out first and then combined with the vertical one. Edges that
// only touch count as apart. For example, a spanning 0–100 and b spanning 10–50 on both axes gives
// kCompartSecondInside.
int rectangle_overlap(Compart *a, Compart *b) {
  float a_left = a->x, a_right = a->x + a->width(), a_top = a->y,
        a_bottom = a->y + static_cast<float>(a->height());
  float b_left = b->x, b_right = b->x + b->width(), b_top = b->y,
        b_bottom = b->y + static_cast<float>(b->height());
  int h;
  // Equal left edges take the else branch.
  if (b_left < a_left) {
    if (b_right <= a_left) return kCompartApart;
    h = b_right <= a_right ? kCompartCrossing : kCompartFirstInside;
  } else {
    if (a_right <= b_left) return kCompartApart;
    h = b_right <= a_right ? kCompartSecondInside : kCompartCrossing;
  }
  if (a_top <= b_top) {
    if (a_bottom <= b_top) return kCompartApart;
    if (b_bottom <= a_bottom) return h == kCompartSecondInside ? kCompartSecondInside : kCompartCrossing;
    return kCompartCrossing;
  }
  if (b_bottom <= a_top) return kCompartApart;
  if (b_bottom <= a_bottom) return kCompartCrossing;
  return h == kCompartFirstInside ? kCompartFirstInside : kCompartCrossing;
}

// When this is a rectangle and other an ellipse, the answer is taken from the ellipse's side, so
// "first" in the answer means other.
int Compart::overlaps(Compart *other) {
  bool this_rectangle = shape == kCompartRectangle, other_rectangle = other->shape == kCompartRectangle;
  if (this_rectangle && other_rectangle) return rectangle_overlap(this, other);
  if (this_rectangle) return other->ellipse_rect_overlap(this);
  if (other_rectangle) return ellipse_rect_overlap(other);
  return ellipse_overlap(other);
}

// Dragging the left or top side moves the origin by the same amount, so the opposite edge stays
// put. For example, a width of 100 with dx = 20 becomes width 80 with x + 20. A refused drag
// changes nothing, and the negated comparisons also refuse NaN.
bool Compart::drag_handle(float dx, float dy) {
  float least_width = label ? label->width() + 10 : 30;
  switch (active_handle) {
    case 0: {
      float w = cached_width - dx;
      if (!(w > least_width)) return false;
      cached_width = w;
      x += dx;
      break;
    }
    case 1: {
      float w = cached_width + dx;
      if (!(w > least_width)) return false;
      cached_width = w;
      break;
    }
    case 2: {
      float h = cached_height - dy;
      if (!(h > 30)) return false;
      cached_height = h;
      y += dy;
      break;
    }
    case 3: {
      float h = cached_height + dy;
      if (!(h > 30)) return false;
      cached_height = h;
      break;
    }
    case -1:
      x += dx;
      y += dy;
      break;
    default:
      return false;
  }
  set_layout_dirty();
  return true;
}

// With paint false, or a thickness of 0, the method returns before drawing and also before placing
// the label.
void Compart::draw(float origin_x, float origin_y, bool paint) {
  int t;
  std::uint32_t c;
  if (!selected) {
    t = thickness;
    c = dark_mode ? 0xEEAA0000u : colour;
  } else {
    t = thickness + 1;
    c = dark_mode ? 0xFF800000u : 1u;
  }
  if (hovered) t += 2;
  if (t == 0 || !paint) return;
  float X = x + origin_x, Y = y + origin_y, w = width();
  int h = height();
  float hf = static_cast<float>(h), tf = static_cast<float>(t);
  if (svg_device) svg_device->begin_group();
  double hue, saturation, value;
  color_to_hsv(c, hue, saturation, value);
  // Raising value to at least 255 and setting saturation to 0.25 gives a pale tint of the border
  // hue.
  if (value < 255) value = 255;
  std::uint8_t r, g, b;
  hsv_to_rgb(hue, 0.25, value, r, g, b);
  std::uint32_t tint = (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8);
  bool rectangle = shape == kCompartRectangle;
  if (rectangle || shape == kCompartEllipse) {
    auto box = [&](float bx, float by, float bw, float bh, float radius) {
      if (rectangle)
        fill_round_rect(bx, by, bw, bh, radius);
      else
        fill_ellipse(bx, by, bw, bh, 180);
    };
    set_color(c);
    // The four boxes from outside to inside are a border t wide around a box inset by 2, the tint,
    // an inner ring in the border colour, and the background.
    box(X + 2 - tf, Y + 2 - tf, w + 2 * tf - 4, hf + 2 * tf - 4, tf + 7);
    set_color(tint);
    box(X + 2, Y + 2, w - 4, hf - 4, 7);
    set_color(c);
    box(X + 8, Y + 8, w - 16, hf - 16, 4);
    set_color(dark_mode ? 56 : 255);
    box(X + 10, Y + 10, w - 20, hf - 20, 3);
    if (label) {
      // This layout-only draw brings the label width up to date before it is centred; its baseline
      // sits 20 above the bottom.
      label->draw(0, 0, false);
      label->x = (w - label->width()) / 2;
      label->y = hf - 20;
      label->draw(X, Y, true);
    }
    if (selected) {
      int iw = static_cast<int>(w);
      // Each handle is a 16-pixel square centred on the middle of its side.
      draw_handle(2, origin_x, origin_y, static_cast<float>((iw - 16) / 2), -4);
      draw_handle(3, origin_x, origin_y, static_cast<float>((iw - 16) / 2), static_cast<float>(h - 12));
      draw_handle(0, origin_x, origin_y, -4, static_cast<float>((h - 16) / 2));
      draw_handle(1, origin_x, origin_y, static_cast<float>(iw - 11), static_cast<float>((h - 16) / 2));
    }
  }
  if (svg_device) svg_device->end_group();
}

// The 16-pixel dark square gets a 12-pixel inner square, which is highlighted only for the active
// handle.
void Compart::draw_handle(int index, float origin_x, float origin_y, float dx, float dy) {
  float left = x + origin_x + dx, top = y + origin_y + dy;
  set_color(dark_mode ? 6 : 0);
  fill_rect(left, top, 16, 16);
  if (index == active_handle)
    set_color(dark_mode ? 48 : 0xA0A0A000u);
  else
    set_color(dark_mode ? 0 : 7);
  fill_rect(left + 2, top + 2, 12, 12);
}
