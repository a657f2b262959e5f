/*
 * Implements a label line: building one from Latin-1 text, copying it, looking up children,
 * measuring it with cached sizes, and drawing and hit-testing it. The last child is always the
 * terminator. The width, drawing and hit-test loops stop before it (i + 1 < count), but ascent,
 * descent and equals include it. A cached size is reused while size_fresh accepts the pass it was
 * taken in. A non-painting draw places the children that painting and find rely on.
 */
#include "document/line.h"

#include <FL/Fl_Window.H>

#include <algorithm>
#include <string>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/std_char.h"

Line::Line() {
  colour = 255;
  font = 6;
}

// Each byte is cast to uint8 so that codes above 127 stay Latin-1 codes rather than negative
// values. After the terminator (code 10) is measured, the line's own sizes and a non-painting draw
// give every child its place. For example, "ab" yields three children at offsets 0, then the width
// of 'a', then the end.
Line::Line(const char *text, std::uint32_t font_attribute, std::uint32_t text_colour) : Line() {
  const char *p = text ? text : "";
  for (; *p; ++p) {
    CharPtr c(new StdChar(static_cast<std::uint8_t>(*p), font_attribute, text_colour));
    c->parent = this;
    children.push_back(std::move(c));
  }
  CharPtr end(new StdChar(10, font_attribute, text_colour));
  end->parent = this;
  end->height();
  end->width();
  children.push_back(std::move(end));
  width();
  ascent();
  descent();
  draw(0, 0, false);
}

// The editing state is not copied: the copy has no selection, frame or cursor. Each child is
// cloned with the new line as its parent.
Line::Line(const Line &other) : Char(other) {
  select_anchor = -1;
  frame = 0;
  last_edit = edit_insertion;
  select_end = 0;
  cursor = nullptr;
  children.reserve(other.children.size());
  for (const CharPtr &c : other.children) children.emplace_back(c->clone(this));
}

Line::~Line() {
  // A shared picture outlives this line in its other holders: it must not point back here.
  for (CharPtr &c : children)
    if (c->parent == this) c->parent = nullptr;
}

// An out-of-range index answers null instead of failing.
Char *Line::child(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return children[static_cast<std::size_t>(index)].get();
}

int Line::index_of(const Char *item) const {
  if (!item) return -1;
  for (int i = 0; i < count(); ++i)
    if (children[static_cast<std::size_t>(i)].get() == item) return i;
  return -1;
}

// The cast relies on the last child being the StdChar terminator.
StdChar *Line::terminator() const {
  if (children.empty()) return nullptr;
  return static_cast<StdChar *>(children.back().get());
}

// The terminator keeps its own flag. A line without children keeps its flag unchanged.
void Line::set_foggy(bool flag) {
  if (children.empty()) return;
  foggy = flag;
  for (int i = 0; i + 1 < count(); ++i) child(i)->set_foggy(flag);
}

Char *Line::clone(Char *new_parent) {
  Line *copy = new Line(*this);
  copy->parent = new_parent;
  return copy;
}

// A cached width of zero counts as unmeasured, so a line holding only its terminator is summed
// again on every call.
float Line::width() {
  if (cached_width != 0 && size_fresh(width_pass_)) return cached_width;
  width_pass_ = measuring_now();
  float sum = 0;
  for (int i = 0; i + 1 < count(); ++i) sum += child(i)->width();
  cached_width = sum;
  return sum;
}

int Line::ascent() {
  if (cached_ascent != 0 && size_fresh(ascent_pass_)) return cached_ascent;
  ascent_pass_ = measuring_now();
  // With no children, ascent and descent default to 6 each, which makes the height 12.
  if (children.empty()) return cached_ascent = 6;
  int a = 0;
  for (const CharPtr &c : children) a = std::max(a, c->ascent());
  return cached_ascent = a;
}

int Line::descent() {
  if (cached_descent != 0 && size_fresh(descent_pass_)) return cached_descent;
  descent_pass_ = measuring_now();
  if (children.empty()) return cached_descent = 6;
  int d = 0;
  for (const CharPtr &c : children) d = std::max(d, c->descent());
  return cached_descent = d;
}

int Line::height() {
  int h = ascent() + descent();
  cached_height = static_cast<float>(h);
  return h;
}

namespace {

// A label all of whose characters can go out in one text call.
bool is_text_run(const Line &line) {
  const Char *first = line.child(0);
  for (int i = 0; i + 1 < line.count(); ++i) {
    Char *c = line.child(i);
    if (c->kind() != kind_std_char) return false;
    const StdChar *s = static_cast<const StdChar *>(c);
    if (s->subscript || s->superscript) return false;
    if (s->colour != first->colour || s->font != first->font) return false;
    if (s->selected || s->foggy) return false;
  }
  return true;
}

}  // namespace

void Line::draw(float px, float py, bool paint) {
  // A line holding only its terminator draws nothing and places nothing.
  if (count() <= 1) return;
  const float X = px + x;
  const float Y = py + y;
  const bool on_file = svg_device || pdf_device;
  // The window only matters for painting, which happens inside its draw. FLTK 1.3 leaves the current
  // window pointer behind when that window is deleted, so a layout pass must not look at it.
  Fl_Window *window = on_file || !paint ? nullptr : Fl_Window::current();
  const int n = count() - 1;

  if (!paint) {
    height();
    if (on_file) return;
  }
  // Y is scaled by zoom. A line whose baseline falls outside the window's height is skipped whole.
  if (window && (zoom * Y >= window->h() || zoom * Y <= 0)) return;

  float end_offset = 0;
  // One text call is used only for file output, at zoom 1, or while a scrollbar is dragged.
  if (paint && (on_file || zoom == 1.0f || scrollbar_drag) && is_text_run(*this)) {
    StdChar *first = static_cast<StdChar *>(child(0));
    std::string run;
    run.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) run += static_cast<char>(static_cast<StdChar *>(child(i))->code);
    if (on_file) {
      set_color(first->colour);
      draw_text(first->metrics, run.data(), n, X + first->x, Y + first->y);
      return;
    }
    float start = X + first->x;
    int skipped = 0;
    if (window) {
      // Characters left of the window are dropped from the front. For example, with start -5 and
      // widths 3 then 4, two are skipped and drawing starts at 2.
      while (start < 0 && skipped < n)
        start += first->metrics->widths[static_cast<unsigned char>(run[static_cast<std::size_t>(skipped++)])];
    }
    if (skipped < n && !(window && zoom * start >= window->w())) {
      set_color(dark_mode ? dark_color(first->colour) : first->colour);
      draw_text(first->metrics, run.data() + skipped, n - skipped, start, Y + first->y);
    }
    // The full run width is used even when characters were skipped, so the terminator lands after
    // the last character.
    end_offset = text_width_n(first->metrics, run.data(), n);
  } else {
    float offset = 0;
    for (int i = 0; i < n; ++i) {
      Char *c = child(i);
      // A child left of the window only advances the offset and keeps its old place. Reaching the
      // right edge returns before the terminator is placed.
      if (window) {
        if (zoom * (X + offset) >= window->w()) return;
        if (zoom * (X + offset) <= 0) {
          offset += c->width();
          continue;
        }
      }
      c->x = offset;
      c->y = 0;
      c->draw(X, Y, paint);
      offset += c->width();
    }
    if (on_file) return;
    end_offset = offset;
  }

  // The terminator sits at the end so that the cursor box shows there.
  StdChar *end = terminator();
  end->x = end_offset;
  end->y = 0;
  // The terminator is drawn only when it is selected, which shows the cursor box.
  if (end->selected) end->draw(X, Y, paint);

  if (paint && frame > 0) {
    set_color(dark_mode ? 3 : 72);
    set_line_style(static_cast<float>(frame), false);
    // The frame spans 2 units beyond each side, from 1 above the ascent to 1 below the descent.
    gl_frame(X - 2, Y - 1 - static_cast<float>(ascent()), width() + 4, static_cast<float>(height() + 2));
  }
}

// The test area runs from y - ascent to y + descent around the baseline. A child is given
// coordinates relative to its left edge and to the baseline.
Char *Line::find(float px, float py, Line **line_out, Char **element_out, float *x_out) {
  if (children.empty()) return nullptr;
  const float w = width();
  const int a = ascent();
  const int d = descent();
  if (px < x || px > x + w || py < y - static_cast<float>(a) || py > y + static_cast<float>(d))
    return nullptr;
  if (line_out) *line_out = this;
  float left = x;
  for (int i = 0; i + 1 < count(); ++i) {
    Char *c = child(i);
    const float cw = c->width();
    if (left <= px && px < left + cw) return c->find(px - left, py - y, line_out, element_out, x_out);
    left += cw;
  }
  return nullptr;
}

// Children are compared in pairs, terminators included.
bool Line::equals(Char *other) {
  if (!other || other->kind() != kind()) return false;
  Line *o = static_cast<Line *>(other);
  if (o->count() != count()) return false;
  for (int i = 0; i < count(); ++i)
    if (!child(i)->equals(o->child(i))) return false;
  return true;
}
