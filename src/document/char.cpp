/*
 * Gives base behaviour for document elements and holds the per-thread state of layout passes.
 * MeasurePass numbers the outermost measuring pass with a thread-local counter; nested passes
 * reuse that number, and it returns to 0 at exit. LayoutPass records an element's topmost
 * container for its lifetime and restores the previous one at exit, so passes nest when used as
 * scoped objects. CharDeleter releases pictures instead of deleting them, and to_u32 and to_i32
 * turn floats into integers with clamping.
 */
#include "document/char.h"

#include <cmath>
#include <cstring>

#include "document/network.h"
#include "document/picture.h"

namespace layout_detail {
thread_local Char *pass_top = nullptr;
thread_local std::uint32_t measure_pass = 0;
}  // namespace layout_detail

namespace {
thread_local std::uint32_t measure_passes = 0;
}

// Only the outermost pass advances the counter. A wrap from 0xFFFFFFFF lands on 0 and is bumped to
// 1.
MeasurePass::MeasurePass() : outermost_(layout_detail::measure_pass == 0) {
  if (!outermost_) return;
  if (++measure_passes == 0) ++measure_passes;  // 0 means "no pass"
  layout_detail::measure_pass = measure_passes;
}

MeasurePass::~MeasurePass() {
  if (outermost_) layout_detail::measure_pass = 0;
}

LayoutPass::LayoutPass(const Char &item) : previous_(layout_detail::pass_top) {
  layout_detail::pass_top = item.layout_top();
}

LayoutPass::~LayoutPass() { layout_detail::pass_top = previous_; }

// It climbs parents to the first element with nothing above it. A node or compartment with a
// network jumps to that network; an arc uses its parent, or its network when it has no parent.
Char *Char::layout_top() const {
  Char *item = const_cast<Char *>(this);
  for (;;) {
    Char *up = item->parent;
    // An element's network is the one whose arrays hold it, whatever its parent field says; an arc
    // goes through its source, which is its parent.
    switch (item->graph_kind_) {
      case kind_node:
        if (Network *home = static_cast<Node *>(item)->Node::home()) up = home;
        break;
      case kind_compart:
        if (Network *home = static_cast<Compart *>(item)->Compart::home()) up = home;
        break;
      case kind_arque:
        if (!up) up = static_cast<Arque *>(item)->Arque::home();
        break;
      default:
        break;
    }
    if (!up) return item;
    item = up;
  }
}

void Char::set_foggy(bool flag) { foggy = flag; }

// The default returns the element itself, not a copy.
Char *Char::clone(Char *) { return this; }

bool Char::set_selected(bool flag) {
  selected = flag;
  return false;
}

Char *Char::handle_key(int, Char *cursor, Line **) { return cursor; }

bool Char::move_to(float, float) { return false; }

bool Char::is_selectable() { return false; }

// The lone NUL ends the text, so plain_text of a base element is empty.
void Char::text(std::string &out) { out += '\0'; }

void Char::save_tagged(std::FILE *, std::uint32_t &, std::uint32_t &) {}

void Char::save_text(std::FILE *) {}

bool Char::equals(Char *) { return false; }

Char *Char::find(float, float, Line **, Char **, float *) { return nullptr; }

bool Char::is_separator() { return true; }

Char::~Char() = default;

void CharDeleter::operator()(Char *item) const {
  if (!item) return;
  if (item->kind() == kind_picture)
    static_cast<Picture *>(item)->release();
  else
    delete item;
}

// The text is cut at its first NUL byte.
std::string plain_text(Char &item) {
  std::string out;
  item.text(out);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// NaN and values at or below 0 give 0, and values from 2^32 up give 0xFFFFFFFF. Others truncate,
// so 3.7 gives 3.
std::uint32_t to_u32(float value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(value);
}

// NaN gives 0, and out-of-range values clamp to the int32 limits. Others truncate toward zero, so
// -2.5 gives -2.
std::int32_t to_i32(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}
