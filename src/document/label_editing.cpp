// In-place editing of a label line: cursor, selection, keys, insertion, deletion and restyling.
#include <algorithm>
#include <cstdio>

#include "document/font_metrics.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/std_char.h"

void Line::insert_before(Char *before, CharPtr item) {
  const int index = index_of(before);
  if (index < 0 || !item) return;
  // Recorded before the insert, because shifting the indices below can make anchor and end differ
  // when nothing was selected.
  const bool had_selection = select_anchor >= 0 && select_anchor != select_end;
  item->parent = this;
  children.insert(children.begin() + index, std::move(item));
  // The selection's ends are indices: left behind, they would stretch an unseen selection from the
  // cursor back over what came in, and the next key would take it. What stands in the label now is
  // what the user sees, with the cursor before the same child and nothing selected.
  if (select_end >= index) ++select_end;
  // The insert shifts every child from the insertion point on by one, so the cursor's index is
  // looked up again rather than trusted; e.g. a cursor at 3 with an insert at 1 is now at 4.
  const int at = index_of(cursor);
  if (at >= 0) select_end = at;
  if (select_anchor >= 0) select_anchor = select_end;
  if (had_selection) {
    // Stops before the last child, the line's terminator, which is never flagged; the same bound
    // recurs in every selection loop below.
    for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(false);
    if (Char *c = child(select_end)) c->set_selected(true);
  }
  last_edit = edit_insertion;
  set_layout_dirty();
}

Char *Line::insert_text(const char *text) {
  // Pasted text names, in one message, every character it leaves out.
  LeftOutCharacters left_out;
  // With no selection, from and to are equal, so replace only inserts. With anchor 5 and end 2 the
  // range becomes [2, 6), dropping children 2 to 5.
  int from = select_end;
  int to = select_end;
  if (select_anchor >= 0 && select_anchor != select_end) {
    from = std::min(select_anchor, select_end);
    to = std::max(select_anchor, select_end) + 1;
  }
  // The style of the child at the start, as for any text put into a line, but outside the Symbol face.
  std::uint32_t font = 6;
  // When from is out of range the font stays 6, which replace takes as a request for the style of
  // its clamped first child.
  if (from >= 0 && from < count()) font = outside_symbol_face(child(from)->font, from);
  Char *after = replace(from, to, text, font, 255);
  last_edit = edit_insertion;
  if (after) {
    for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(false);
    after->set_selected(true);
    set_cursor(after);
  }
  return after;
}

void Line::set_cursor(Char *item) {
  const int index = index_of(item);
  // An item that is not a child of this line leaves cursor and selection untouched.
  if (index < 0) return;
  select_anchor = select_end = index;
  cursor = item;
}

void Line::clear_selection() {
  // An anchor of -1 marks no selection; select_end is kept as the cursor's index.
  select_anchor = -1;
  for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(false);
}

void Line::flag_selection() {
  if (count() <= 1) return;
  const int lo = std::min(select_anchor, select_end);
  const int hi = std::max(select_anchor, select_end);
  // The range is inclusive at both ends, whichever of anchor and end is larger.
  for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(i >= lo && i <= hi);
}

void Line::select_all() {
  select_anchor = 0;
  // The end lies past the terminator; flag_selection and write_selection bound it, so the
  // terminator is never selected.
  select_end = count();
  flag_selection();
}

int Line::word_start(int index) const {
  // On a separator the word is that one child. Otherwise the walk stops after the previous
  // separator or at 0: in "ab cd", index 4 gives 3.
  if (child(index)->is_separator()) return index;
  while (index > 0 && !child(index)->is_separator()) --index;
  if (child(index)->is_separator()) ++index;
  return index;
}

int Line::word_end(int index) const {
  // Mirrors word_start, but gives count() when no separator follows the index.
  if (child(index)->is_separator()) return index;
  while (index < count() && !child(index)->is_separator()) ++index;
  if (index < count() && child(index)->is_separator()) --index;
  return index;
}

void Line::select_word(Char *at) {
  const int index = index_of(at);
  if (index < 0 || at->is_separator()) return;
  select_anchor = word_start(index);
  select_end = word_end(index);
  flag_selection();
}

int Line::drag_target(float dx) const {
  int start = index_of(cursor);
  // With the cursor gone from this line, the anchor, clamped into the children, is the starting
  // point.
  if (start < 0) start = std::clamp(select_anchor, 0, count() - 1);
  if (dx < 0) {
    const float target = child(start)->x + dx;
    float sum = 0;
    // Leftwards the target is an x position: with children 10 wide, start 5 at x 50 and dx -23,
    // the target is 27 and the walk stops at index 2.
    int index = 0;
    while (index < start && sum + child(index)->width() < target) sum += child(index++)->width();
    return index;
  }
  float sum = 0;
  // Rightwards dx is spent child by child from the start: dx 25 from 5 passes two 10-wide children
  // and stops at 7, never past the terminator.
  int index = start;
  while (index + 1 < count() && sum + child(index)->width() <= dx) sum += child(index++)->width();
  return index;
}

Char *Line::drag_select(float dx, bool *changed) {
  if (children.empty()) {
    if (changed) *changed = false;
    return nullptr;
  }
  const int target = drag_target(dx);
  const bool moved = target != select_end;
  if (changed) *changed = moved;
  // Only the end moves; the anchor stays where the drag began.
  if (moved) {
    select_end = target;
    flag_selection();
  }
  return child(select_end);
}

Char *Line::drag_select_words(float dx, bool *changed) {
  if (children.empty()) {
    if (changed) *changed = false;
    return nullptr;
  }
  int start = index_of(cursor);
  if (start < 0) start = std::clamp(select_anchor, 0, count() - 1);
  const int target = drag_target(dx);
  const int old_anchor = select_anchor;
  const int old_end = select_end;
  // Dragging right snaps the anchor back to its word start and the end forward to the target
  // word's end; dragging left does the reverse. The child under the drag is returned, not the
  // selection end.
  if (target > start) {
    select_anchor = child(start)->is_separator() ? start : word_start(start);
    select_end = word_end(target);
  } else {
    select_end = child(start)->is_separator() ? start : word_end(start);
    select_anchor = word_start(target);
  }
  flag_selection();
  if (changed) *changed = select_anchor != old_anchor || select_end != old_end;
  return child(target);
}

void Line::set_selection_style(std::uint32_t font_attribute, std::uint32_t text_colour) {
  if (children.empty()) return;
  const int lo = std::max(0, std::min(select_anchor, select_end));
  // The range is clamped to the children, and only plain characters are restyled; pictures and
  // other kinds keep their style.
  const int hi = std::min(std::max(select_anchor, select_end), count() - 1);
  for (int i = lo; i <= hi; ++i) {
    Char *c = child(i);
    if (c->kind() != kind_std_char) continue;
    static_cast<StdChar *>(c)->set_font(font_attribute);
    c->colour = text_colour;
  }
  set_layout_dirty();
  draw(0, 0, false);
}

void Line::write_selection(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state) {
  if (select_anchor < 0 || select_anchor == select_end) return;
  const int lo = std::min(select_anchor, select_end);
  // Clamped to count() - 2 so the terminator is never written, even after select_all.
  const int hi = std::min(std::max(select_anchor, select_end), count() - 2);
  for (int i = lo; i <= hi; ++i) child(i)->write(out, font_state, colour_state, 0, 0);
}

Char *Line::previous(Char *item) const {
  const int index = index_of(item);
  if (index < 0) return nullptr;
  // The first child answers itself rather than null.
  return index == 0 ? item : child(index - 1);
}

bool Line::contains(Char *other) {
  if (!other || other->kind() != kind_line) return false;
  Line *o = static_cast<Line *>(other);
  // Counts leave out the terminators: this line's characters must appear as one run inside the
  // other's. With "ab" and "cab" the run is found at start 1. An empty line is contained in any
  // line.
  const int n = count() - 1;
  const int m = o->count() - 1;
  if (n <= 0) return true;
  if (n > m) return false;
  for (int start = 0; start + n <= m; ++start) {
    int j = 0;
    while (j < n && child(j)->equals(o->child(start + j))) ++j;
    if (j == n) return true;
  }
  return false;
}

bool Line::place_at(float nx, float ny, float w, float h) {
  bool clamped_x = false;
  bool clamped_y = false;
  // The line may stick out left and up, but never wholly: the right edge stays at 0 or beyond, and
  // the bottom stays at or below the ascent line.
  if (nx + w < 0) {
    nx = -w;
    clamped_x = true;
  }
  const float a = static_cast<float>(ascent());
  if (ny + h - a < 0) {
    ny = a - h;
    clamped_y = true;
  }
  // Reports false only when both clamps held and the position did not change, i.e. the line can go
  // no further up and left.
  const bool stuck = clamped_x && clamped_y && x == nx && y == ny;
  x = nx;
  y = ny;
  return !stuck;
}

std::string Line::raw_text() const {
  std::string out;
  for (int i = 0; i + 1 < count(); ++i) {
    const Char *c = child(i);
    // One byte per child, so the result has count() - 1 bytes. Codes above 127 go in as raw bytes,
    // not UTF-8, and other kinds show as '?'.
    out += c->kind() == kind_std_char ? static_cast<char>(static_cast<const StdChar *>(c)->code) : '?';
  }
  return out;
}

std::string Line::plain_chars() const {
  std::string out;
  for (int i = 0; i + 1 < count(); ++i) {
    const Char *c = child(i);
    if (c->kind() != kind_std_char) continue;
    const StdChar *s = static_cast<const StdChar *>(c);
    if (!s->subscript && !s->superscript) out += static_cast<char>(s->code);
  }
  return out;
}

Char *Line::get_object(Char *item) {
  // The item itself is not tested, only its ancestors. A null item falls straight through to the
  // error message.
  for (Char *p = item ? item->parent : nullptr; p; p = p->parent) {
    const int k = p->kind();
    if (k == kind_compart || k == kind_arque || k == kind_node) return p;
  }
  std::fputs("get_object: ancestor == 0\n", stderr);
  return nullptr;
}

// Keys.

Char *Line::move_cursor_to(int index) {
  // child() may give null for a stale select_end. The old cursor is unflagged only while it is
  // still in this line. The index given must name a child, since target is used unchecked.
  Char *old = child(select_end);
  if (old) old->set_selected(false);
  if (cursor && cursor != old && index_of(cursor) >= 0) cursor->set_selected(false);
  Char *target = child(index);
  target->set_selected(true);
  select_anchor = select_end = index;
  cursor = target;
  return target;
}

void Line::drop_selection() {
  // A collapsed selection keeps its anchor; only a real selection is dropped and unflagged.
  if (select_anchor == select_end) return;
  select_anchor = -1;
  for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(false);
}

// Removes the children [from, to) and makes the child after them the cursor, with no selection left.
Char *Line::delete_range(int from, int to) {
  // 6 and 255 have replace keep the first child's style, and no text means pure removal. A range
  // that is empty after clamping leaves everything as it was.
  Char *after = replace(from, to, nullptr, 6, 255);
  if (!after) return nullptr;
  for (int i = 0; i + 1 < count(); ++i) child(i)->set_selected(false);
  after->set_selected(true);
  select_anchor = -1;
  select_end = index_of(after);
  cursor = after;
  last_edit = edit_deletion;
  return after;
}

Char *Line::handle_key(int key, Char *current, Line **line_out) {
  last_edit = edit_movement;
  // Reports which line holds the focus after the key; the escape and script branches below point
  // it elsewhere.
  if (line_out) *line_out = this;
  if (children.empty()) {
    last_edit = edit_ignored;
    return current;
  }
  bool has_selection = false;
  // Settles the child the key acts on and whether a selection is live, before any branch reads
  // index.
  current = key_position(current, has_selection);
  const int index = index_of(current);
  const int last = count() - 1;
  const bool shift = (key & kKeyShift) != 0;
  const int base = key & ~kKeyShift;

  if (base == 1 || base == 5) {  // Ctrl-A, Ctrl-E
    drop_selection();
    return move_cursor_to(base == 1 ? 0 : last);
  }
  // Left is matched on the whole key, so Shift-Left falls through to the escape branch below.
  if (base == 2 || key == kKeyLeft) {  // Ctrl-B
    drop_selection();
    return move_cursor_to(index > 0 ? index - 1 : index);
  }
  if (base == 6 || base == kKeyRight) {  // Ctrl-F
    drop_selection();
    return move_cursor_to(index < last ? index + 1 : index);
  }
  if (key == (kKeyLeft | kKeyShift) || base == 27 || base == kKeyEscape) {
    // Up one level: from a script to its character, from a group to the group in its line.
    Char *item = parent && parent->kind() == kind_line ? static_cast<Char *>(this) : parent;
    Char *up = item ? item->parent : nullptr;
    if (!up || up->kind() != kind_line) return current;
    Line *outer = static_cast<Line *>(up);
    drop_selection();
    current->set_selected(false);
    item->set_selected(true);
    outer->set_cursor(item);
    outer->last_edit = edit_movement;
    if (line_out) *line_out = outer;
    return item;
  }
  if (base == kKeyUp || base == kKeyDown) {
    if (!shift) return current;
    // On the terminator the script goes to the character before it.
    const int at = index == last ? index - 1 : index;
    Char *c = child(at);
    if (!c || c->kind() != kind_std_char) return current;
    StdChar *character = static_cast<StdChar *>(c);
    drop_selection();
    set_layout_dirty();
    // A reference to the owning pointer, so the script made below is the one read back on the next
    // line.
    std::unique_ptr<Line> &slot = base == kKeyUp ? character->superscript : character->subscript;
    int kind_of_edit = edit_movement;
    if (!slot) {
      character->set_script(base == kKeyUp,
                            std::make_unique<Line>("", script_font(character->font), character->colour));
      kind_of_edit = edit_insertion;
    }
    Line *script = slot.get();
    current->set_selected(false);
    Char *first = script->child(0);
    first->set_selected(true);
    script->set_cursor(first);
    last_edit = script->last_edit = kind_of_edit;
    if (line_out) *line_out = script;
    return first;
  }
  if (base == 11) {  // Ctrl-K
    // Deletes from the cursor up to, but not including, the terminator, and lands on the
    // terminator.
    if (index == last) return current;
    drop_selection();
    Char *end = delete_range(index, last);
    return end ? end : current;
  }
  // Codes 8 and BackSpace erase backwards. 127, Delete and 4 erase forwards.
  if (base == 8 || base == kKeyBackSpace || base == 127 || base == kKeyDelete || base == 4) {
    const bool backwards = base == 8 || base == kKeyBackSpace;
    set_layout_dirty();
    // With a selection, either direction removes the whole inclusive range.
    if (has_selection) {
      const int lo = std::min(select_anchor, select_end);
      const int hi = std::max(select_anchor, select_end);
      Char *after = delete_range(lo, hi + 1);
      return after ? after : current;
    }
    if (backwards) {
      if (index == 0) return current;
      // The cursor child stays; removing the one before it lowers its index by one.
      replace(index - 1, index, nullptr, 6, 255);
      select_anchor = select_end = index - 1;
      cursor = current;
      last_edit = edit_deletion;
      return current;
    }
    // At the terminator there is nothing after the cursor to delete.
    if (index == last) return current;
    replace(index, index + 1, nullptr, 6, 255);
    last_edit = edit_deletion;
    return move_cursor_to(index);
  }
  // Printable ASCII is typed at the cursor, replacing any selection.
  if (base >= 32 && base <= 126)
    return type_character(static_cast<unsigned char>(base), false, current, has_selection);
  last_edit = edit_ignored;
  return current;
}

Char *Line::key_position(Char *current, bool &has_selection) {
  has_selection = select_anchor >= 0 && select_anchor != select_end;
  int index = index_of(current);
  // Falls back from current to the stored cursor, then to the terminator.
  if (index < 0) index = index_of(cursor);
  if (index < 0) index = count() - 1;
  current = child(index);
  cursor = current;
  // select_end is moved only when nothing is selected, so a live selection survives the key.
  if (!has_selection) select_end = index;
  return current;
}

Char *Line::type_character(unsigned char code, bool symbol, Char *current, bool has_selection) {
  const int index = index_of(current);
  set_layout_dirty();
  // The typed character takes the style of the child before the cursor (index 3 copies child 2),
  // or of the cursor itself at the line's start.
  const int source_index = index > 0 ? index - 1 : index;
  const Char *source = child(source_index);
  const std::uint32_t style_font =
      symbol ? symbol_face(source->font) : outside_symbol_face(source->font, source_index);
  const std::uint32_t style_colour = source->colour;
  CharPtr typed(new StdChar(code, style_font, style_colour));
  last_edit = edit_insertion;
  if (has_selection) {
    const int lo = std::min(select_anchor, select_end);
    const int hi = std::max(select_anchor, select_end);
    Char *after = delete_range(lo, hi + 1);
    if (!after) return current;
    insert_before(after, std::move(typed));
    // The insert shifted the child after the deleted range, so its index is read again.
    select_end = index_of(after);
    last_edit = edit_insertion;
    return after;
  }
  const bool anchored = select_anchor >= 0;
  insert_before(current, std::move(typed));
  // The typed child now sits at index, with current pushed to index + 1.
  select_end = index + 1;
  if (anchored) select_anchor = select_end;
  cursor = current;
  return current;
}

std::uint32_t Line::outside_symbol_face(std::uint32_t font, int index) const {
  // The face sits in bits 5 to 7 (mask 0xE0). Only face 7 is replaced: by the nearest plain
  // character before index with another face, else by the terminator's face, else by 0.
  if (font_face(font) != 7) return font;
  const Char *other = nullptr;
  for (int i = std::min(index, count()) - 1; i >= 0 && !other; --i)
    if (child(i)->kind() == kind_std_char && font_face(child(i)->font) != 7) other = child(i);
  if (!other && count() > 0 && font_face(child(count() - 1)->font) != 7) other = child(count() - 1);
  const std::uint32_t face = other ? static_cast<std::uint32_t>(font_face(other->font)) : 0;
  return (font & ~0xE0u) | face << 5;
}

Char *Line::type_text(const char *text, Char *current) {
  LeftOutCharacters left_out;
  bool typed = false;
  if (!children.empty() && text) {
    for (const char *p = text; *p;) {
      const LabelCharacter read = label_character(p);
      const char *at = p;
      p += read.length;
      if (!read.held) {
        LeftOutCharacters::note(read.code_point, at);
        continue;
      }
      // Control characters, the C1 ones among them, are keys, not text.
      if (read.code < 32 || (read.code >= 127 && read.code < 160)) continue;
      // Each character is typed like a key, with the cursor and selection settled again first, so
      // a selection is replaced by the first character only.
      bool has_selection = false;
      current = key_position(current, has_selection);
      current = type_character(read.code, read.symbol, current, has_selection);
      typed = true;
    }
  }
  // Text that typed nothing is recorded as a movement, not an insertion.
  last_edit = typed ? edit_insertion : edit_movement;
  return current;
}
