/*
 * Lays out, draws, compares and hit-tests one label character together with the subscript and
 * superscript lines hung from it. Width, ascent and descent are measured on demand and cached,
 * with 0 meaning unmeasured; set_font and set_script clear those caches. Measuring the width also
 * places the scripts, so draw measures first when a script exists, then paints the glyph before
 * the scripts at offsets from the character's position.
 */
#include "document/std_char.h"

#include <algorithm>

#include "document/drawing.h"
#include "document/font_metrics.h"

// Keeps every bit outside the size index and puts in the script size: a script index of 13 (binary
// 01101) puts 5 in bits 0-2 and 1 in bits 8-9, giving 0x105 in those fields.
std::uint32_t script_font(std::uint32_t attribute) {
  const std::uint32_t index = static_cast<std::uint32_t>(script_size[font_size_index(attribute)]) & 31;
  return (attribute & ~0x707u) | (index & 7) | ((index & 0x18) << 5);
}

StdChar::StdChar(std::uint8_t character, std::uint32_t font_attribute, std::uint32_t text_colour)
    : code(character) {
  colour = text_colour;
  set_font(font_attribute);
}

StdChar::StdChar(const StdChar &other) : Char(other), code(other.code), metrics(other.metrics) {
  if (other.subscript) subscript.reset(static_cast<Line *>(other.subscript->clone(this)));
  if (other.superscript) superscript.reset(static_cast<Line *>(other.superscript->clone(this)));
}

void StdChar::set_font(std::uint32_t attribute) {
  font = normalise_font_attribute(attribute);
  metrics = font_metrics(font);
  cached_width = 0;
  cached_height = 0;
  cached_ascent = 0;
  cached_descent = 0;
}

void StdChar::set_script(bool superscript_slot, std::unique_ptr<Line> line) {
  if (line) line->parent = this;
  (superscript_slot ? superscript : subscript) = std::move(line);
  cached_width = 0;
  cached_ascent = 0;
  cached_descent = 0;
}

void StdChar::set_foggy(bool flag) {
  foggy = flag;
  if (subscript) subscript->set_foggy(flag);
  if (superscript) superscript->set_foggy(flag);
}

Char *StdChar::clone(Char *new_parent) {
  StdChar *copy = new StdChar(*this);
  copy->parent = new_parent;
  return copy;
}

float StdChar::glyph_width() const { return metrics->widths[code == 10 ? 'n' : code]; }

float StdChar::width() {
  // A cached 0 counts as unmeasured, so a zero-width character is measured again on every call;
  // otherwise the cache stands while size_fresh accepts the pass it was measured in.
  if (cached_width != 0 && size_fresh(width_pass_)) return cached_width;
  width_pass_ = measuring_now();
  const float gw = glyph_width();
  float extra = 0;
  if (superscript) {
    // Both scripts start one unit right of the glyph, and the wider one sets the extra width:
    // glyph 6, superscript 4 and subscript 5 give 6 + max(5, 6) = 12.
    extra = std::max(extra, superscript->width() + 1);
    superscript->x = gw + 1;
    superscript->y = static_cast<float>(7 - metrics->ascent);
  }
  if (subscript) {
    extra = std::max(extra, subscript->width() + 1);
    subscript->x = gw + 1;
    subscript->y = static_cast<float>(subscript->ascent() - 8);
  }
  cached_width = gw + extra;
  return cached_width;
}

int StdChar::ascent() {
  if (cached_ascent != 0 && size_fresh(ascent_pass_)) return cached_ascent;
  ascent_pass_ = measuring_now();
  int a = metrics->ascent;
  // A superscript adds its ascent less 7, with no floor: ascent 10 with a superscript of ascent 9
  // gives 12, and one of ascent 5 gives 8.
  if (superscript) a += superscript->ascent() - 7;
  return cached_ascent = a;
}

int StdChar::descent() {
  if (cached_descent != 0 && size_fresh(descent_pass_)) return cached_descent;
  descent_pass_ = measuring_now();
  int d = metrics->descent;
  // The subscript can only deepen the descent: own descent 3 and subscript height 12 give max(3,
  // 4) = 4.
  if (subscript) d = std::max(d, subscript->height() - 8);
  return cached_descent = d;
}

int StdChar::height() {
  int h = ascent() + descent();
  cached_height = static_cast<float>(h);
  return h;
}

void StdChar::draw(float px, float py, bool paint) {
  const float X = px + x;
  const float Y = py + y;
  // The width places the scripts; a label drawn straight onto a file has had no layout pass.
  if (subscript || superscript) width();
  if (paint) {
    const std::uint32_t c = dark_mode ? dark_color(colour) : colour;
    if (selected) {
      std::uint32_t background = 1;
      if (dark_mode) {
        // The dark selection shade depends on the grandparent, the element owning this character's
        // line: compartments and arques get one shade, everything else another.
        const Char *owner = parent ? parent->parent : nullptr;
        background = owner && (owner->kind() == kind_compart || owner->kind() == kind_arque) ? 92 : 72;
      }
      set_color(background);
      fill_rect(X, Y - static_cast<float>(ascent()), is_terminator() ? 4.0f : width(),
                static_cast<float>(height()));
      set_color(c);
    } else if (foggy) {
      set_color(lighten_color(colour, 200));
    } else {
      set_color(c);
    }
    // A terminator is painted only as its 4-unit highlight; it has no glyph, and its scripts are
    // not drawn when painting.
    if (is_terminator()) return;
    const char byte = static_cast<char>(code);
    draw_text(metrics, &byte, 1, X, Y);
  }
  if (subscript) {
    subscript->parent = this;
    subscript->draw(X, Y, paint);
  }
  if (superscript) {
    superscript->parent = this;
    superscript->draw(X, Y, paint);
  }
}

bool StdChar::set_selected(bool flag) {
  selected = flag;
  return true;
}

bool StdChar::is_greek_letter() const {
  return font_face(font) == 7 && ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'));
}

bool StdChar::equals(Char *other) {
  if (!other || other->kind() != kind_std_char) return false;
  StdChar *o = static_cast<StdChar *>(other);
  // Font and colour are otherwise ignored: a Latin 'a' and a Symbol 'a' differ, but two Latin 'a's
  // of different sizes are equal.
  if (o->code != code || o->is_greek_letter() != is_greek_letter()) return false;
  if (!subscript != !o->subscript || !superscript != !o->superscript) return false;
  if (subscript && !subscript->equals(o->subscript.get())) return false;
  if (superscript && !superscript->equals(o->superscript.get())) return false;
  return true;
}

Char *StdChar::find(float px, float py, Line **line_out, Char **element_out, float *x_out) {
  for (Line *script : {subscript.get(), superscript.get()}) {
    if (!script) continue;
    if (px >= script->x && px <= script->x + script->width() &&
        py >= script->y - static_cast<float>(script->ascent()) &&
        py <= script->y + static_cast<float>(script->descent())) {
      if (Char *hit = script->find(px, py, line_out, element_out, x_out)) return hit;
    }
  }
  if (x_out) *x_out = px;
  return this;
}
