#include "widgets/my_pack.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

My_Pack::My_Pack(int x, int y, int w, int h, const char *label) : Fl_Pack(x, y, w, h, label) {}

void My_Pack::resize(int x, int y, int w, int h) { Fl_Widget::resize(x, y, w, h); }

void My_Pack::draw() {
  const bool paint = draw_flag != 0;
  const int tx = x() + Fl::box_dx(box());
  const int ty = y() + Fl::box_dy(box());
  const int tw = w() - Fl::box_dw(box());
  const int th = h() - Fl::box_dh(box());
  const bool horizontal = this->horizontal() == HORIZONTAL;
  const int space = spacing();
  const int n = children();
  Fl_Widget *const *kids = array();
  const bool whole = (damage() & ~FL_DAMAGE_CHILD) != 0;

  // Room taken by the children other than the resizable one.
  int taken = -space;
  bool fills = false;
  for (int i = 0; i < n; ++i) {
    Fl_Widget *o = kids[i];
    if (!o->visible()) continue;
    taken += space;
    if (o != resizable())
      taken += horizontal ? o->w() : o->h();
    else
      fills = true;
  }
  // What the others leave, never less than nothing.
  const int rest = std::max(0, (horizontal ? tw : th) - taken);

  int current = horizontal ? tx : ty;
  int maximum = current;
  for (int i = 0; i < n; ++i) {
    Fl_Widget *o = kids[i];
    if (!o->visible()) continue;
    int X, Y, W, H;
    if (horizontal) {
      X = current;
      W = o == resizable() ? rest : o->w();
      Y = ty;
      H = th;
    } else {
      X = tx;
      W = tw;
      Y = current;
      H = o == resizable() ? rest : o->h();
    }
    const bool moves = X != o->x() || Y != o->y() || W != o->w() || H != o->h();
    // Fill the gap before the child when it moves or everything is redrawn.
    if (paint && space && current > maximum && box() && (moves || whole)) {
      fl_color(color());
      if (horizontal)
        fl_rectf(maximum, ty, current - maximum, th);
      else
        fl_rectf(tx, maximum, tw, current - maximum);
    }
    if (moves) {
      o->resize(X, Y, W, H);
      o->clear_damage(FL_DAMAGE_ALL);
    }
    if (paint) {
      if (whole) {
        draw_child(*o);
        draw_outside_label(*o);
      } else {
        update_child(*o);
      }
    }
    current += horizontal ? o->w() : o->h();
    if (current > maximum) maximum = current;
    current += space;
  }

  if (horizontal) {
    if (paint && maximum < tx + tw && box()) {
      fl_color(color());
      fl_rectf(maximum, ty, tx + tw - maximum, th);
    }
    taken = maximum - tx;
  } else {
    if (paint && maximum < ty + th && box()) {
      fl_color(color());
      fl_rectf(tx, maximum, tw, ty + th - maximum);
    }
    taken = maximum - ty;
  }

  // A pack whose resizable child fills it keeps the length its parent gave it: children that do not
  // fit are cut off rather than growing the window's layout for good.
  int new_w = w(), new_h = h();
  if (!fills) {
    if (horizontal)
      new_w = taken + Fl::box_dw(box());
    else
      new_h = taken + Fl::box_dh(box());
  }
  if (new_w <= 0) new_w = 1;
  if (new_h <= 0) new_h = 1;
  if (new_w != w() || new_h != h()) {
    Fl_Widget::resize(x(), y(), new_w, new_h);
    if (parent()) parent()->init_sizes();
    if (paint) {
      draw_box();
      draw_label();
    }
  } else if (paint && whole) {
    draw_box();
    draw_label();
  }
}
