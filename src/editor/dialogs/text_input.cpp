/*
 * Gives the editor's text field its behaviour on top of the toolkit's Fl_Input_: drawing inside
 * the box frame, keys, and mouse and drag-and-drop events. handle sends key presses to handle_key,
 * which lets composed text through text_input first, then maps editing, cursor and Ctrl-letter
 * keys, and leaves what is left to control_character; a key answered 0 goes on to the parent
 * widgets. The owner follows the field through three hooks sharing hook_data: the change hook
 * after typed text and Backspace, only while notify_changes is set; the cancel hook on Ctrl+G; and
 * the navigation hook for Up, Down, Page Up, Page Down, Ctrl+N and Ctrl+P, called before the key's
 * own effect.
 */
#include "editor/dialogs/text_input.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstring>

namespace {
// Shift is left out of this mask because it extends a selection or picks a group rather than
// changing which command a key is, so the branches test it apart.
constexpr int kMods = FL_CTRL | FL_ALT | FL_META;
}  // namespace

TextInput::TextInput(int x, int y, int w, int h, const char *label) : Fl_Input_(x, y, w, h, label) {}

int TextInput::inner_x() const { return x() + Fl::box_dx(box()); }
int TextInput::inner_y() const { return y() + Fl::box_dy(box()); }
int TextInput::inner_w() const { return w() - Fl::box_dw(box()); }
int TextInput::inner_h() const { return h() - Fl::box_dh(box()); }

// Hidden inputs draw nothing; the frame is repainted only on full damage, so a cursor or text
// change redraws just the text inside it.
void TextInput::draw() {
  if (input_type() == FL_HIDDEN_INPUT) return;
  if (damage() & FL_DAMAGE_ALL) draw_box(box(), color());
  drawtext(inner_x(), inner_y(), inner_w(), inner_h());
}

bool TextInput::numeric() const { return input_type() == FL_FLOAT_INPUT || input_type() == FL_INT_INPUT; }

// Steps back over one whole UTF-8 character: fl_utf8back finds the start of the character holding
// byte p-1. For "aé" (size 3), previous_char(3) looks at byte 2, a continuation byte, and returns
// 1; p at or below 0 gives 0.
int TextInput::previous_char(int p) const {
  if (p <= 0) return 0;
  return static_cast<int>(fl_utf8back(value() + p - 1, value(), value() + size()) - value());
}

// The mirror of previous_char: from byte p+1 it moves forward to the next character start, so in
// "éa" next_char(0) returns 2; at or past the end it answers size().
int TextInput::next_char(int p) const {
  if (p >= size()) return size();
  return static_cast<int>(fl_utf8fwd(value() + p + 1, value(), value() + size()) - value());
}

// Without Shift the mark follows the cursor, collapsing any selection; the answer is always 1, the
// key being used.
int TextInput::move_to(int p, bool shift) {
  position(p, shift ? mark() : p);
  return 1;
}

// With the toolkit's arrow-focus option on, a cursor key that cannot move is left to the parents
// so that it can move the focus; otherwise it is used up.
int TextInput::cannot_move() { return Fl::option(Fl::OPTION_ARROW_FOCUS) ? 0 : 1; }

int TextInput::kf_select_all() {
  position(0, size());
  return 1;
}

void TextInput::notify(int inserted, int character) {
  if (notify_changes && change_hook) change_hook(this, hook_data, inserted, character);
}

// The group replaces the selection and the cursor lands between its braces: inserting "^{}" with
// the selection starting at 5 leaves the cursor at 7. Only the group's first three bytes are
// copied. A read-only field beeps but still uses the key.
int TextInput::insert_group(const char *group) {
  if (readonly()) {
    fl_beep();
    return 1;
  }
  const int start = std::min(position(), mark());
  replace(position(), mark(), group, 3);
  position(start + 2, start + 2);
  redraw();
  return 1;
}

// Reached for text the toolkit's compose step produced; deleted counts the bytes before the cursor
// that the composed text replaces.
int TextInput::text_input(int deleted) {
  if (readonly()) {
    fl_beep();
    return 1;
  }
  const char *text = Fl::event_text() ? Fl::event_text() : "";
  const int length = Fl::event_length();
  // Numeric fields test only the first byte and drop refused characters silently while still using
  // the key: a '-' is taken only at position 0, an 'x' only at 1 after a leading '0', hex letters
  // only once the text starts with "0x". These insertions do not run the change hook.
  if (numeric()) {
    const char c = text[0];
    const int at = std::min(position(), mark());
    const bool hex = size() >= 2 && index(0) == '0' && (index(1) == 'x' || index(1) == 'X');
    const bool take = (c >= '0' && c <= '9') || (at == 0 && (c == '+' || c == '-')) ||
                      (at == 1 && index(0) == '0' && (c == 'x' || c == 'X')) ||
                      (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) ||
                      (input_type() == FL_FLOAT_INPUT && c && std::strchr(".eE+-", c));
    if (take) replace(position(), mark(), &c, 1);
    return 1;
  }
  // With deleted bytes the composed text replaces the bytes just before the cursor, otherwise the
  // selection; the change hook runs afterwards with inserted set to 1.
  if (deleted || length) replace(position(), deleted ? position() - deleted : mark(), text, length);
  notify(1, text[0] ? static_cast<signed char>(text[0]) : Fl::event_key());
  return 1;
}

// Byte 8 deletes like Backspace but without the change hook; Tab, line feed, form feed and
// carriage return are inserted as they are, except in numeric fields, which leave them to the
// parents. Read-only fields beep and use the key.
int TextInput::control_character(char c) {
  switch (c) {
    case 8:
      if (readonly()) break;
      if (position() != mark())
        cut();
      else
        cut(previous_char(position()), position());
      return 1;
    case 9:
    case 10:
    case 12:
    case 13:
      if (numeric()) return 0;
      if (readonly()) break;
      replace(position(), mark(), &c, 1);
      return 1;
    default:
      return 0;
  }
  fl_beep();
  return 1;
}

int TextInput::handle_key() {
  const int state = Fl::event_state();
  const bool shift = (state & FL_SHIFT) != 0;
  const int mods = state & kMods;
  const int key = Fl::event_key();
  const char *text = Fl::event_text() ? Fl::event_text() : "";
  const int character = text[0] ? static_cast<signed char>(text[0]) : key;

  int deleted = 0;
  // Composition comes first, so ordinary typing never reaches the switch below; only keys the
  // compose step does not take are matched there.
  if (Fl::compose(deleted)) return text_input(deleted);

  // Editing keys of a read-only field beep and are used up.
  auto refused = [this]() {
    if (!readonly()) return false;
    fl_beep();
    return true;
  };

  switch (key) {
    case FL_BackSpace:
      // Backspace works alone or with Ctrl, which deletes back to the start of the word; a
      // selection is deleted whole either way. Of the deleting keys here, only Backspace runs the
      // change hook.
      if (mods && mods != FL_CTRL) return 0;
      if (refused()) return 1;
      if (position() != mark())
        cut();
      else if (mods == FL_CTRL)
        cut(word_start(position()), position());
      else
        cut(previous_char(position()), position());
      notify(0, character);
      return 1;
    case FL_Insert:
      if (mods == FL_CTRL) {
        copy(1);
        return 1;
      }
      if (mods) return 0;
      if (refused()) return 1;
      // Shift+Insert pastes the clipboard and Ctrl+Insert copies; plain Insert changes nothing but
      // is used.
      if (shift) Fl::paste(*this, 1);
      return 1;
    case FL_Delete:
      if (mods && mods != FL_CTRL) return 0;
      if (refused()) return 1;
      if (position() != mark()) {
        // Shift+Delete on a selection copies it to the clipboard before cutting it.
        if (shift && !mods) copy(1);
        cut();
      } else if (mods == FL_CTRL) {
        cut(position(), word_end(position()));
      } else {
        cut(position(), next_char(position()));
      }
      return 1;
    case FL_Enter:
    case FL_KP_Enter:
      // When the field answers on Enter, the whole text is selected with the cursor at its end
      // before the callback; otherwise only a multi-line field takes Enter as a newline, and a
      // single-line one leaves it to a default button.
      if (when() & FL_WHEN_ENTER_KEY) {
        position(size(), 0);
        maybe_do_callback();
        return 1;
      }
      if (input_type() == FL_MULTILINE_INPUT && !readonly()) {
        replace(position(), mark(), "\n", 1);
        return 1;
      }
      return 0;
    case FL_Tab:
      // Tab goes into the text only in a multi-line field without tab navigation, by falling
      // through to control_character; elsewhere it is left to move the focus.
      if (shift || mods || input_type() != FL_MULTILINE_INPUT || tab_nav()) return 0;
      break;  // inserted as a control character
    case FL_Home:
      if (!mods) return move_to(line_start(position()), shift);
      if (mods == FL_CTRL) return move_to(0, shift);
      return 0;
    case FL_End:
      if (!mods) return move_to(line_end(position()), shift);
      if (mods == FL_CTRL) return move_to(size(), shift);
      return 0;
    case FL_Left:
    case FL_Right: {
      int to;
      if (!mods || mods == FL_META)
        to = key == FL_Left ? previous_char(position()) : next_char(position());
      else if (mods == FL_CTRL)
        to = key == FL_Left ? word_start(position()) : word_end(position());
      else
        return 0;
      // A key that cannot move still collapses a selection: at 0 with the mark at 4, Left without
      // Shift moves nothing but drops the selection. Only when nothing would change does it count
      // as unable to move.
      if (to == position() && (shift || mark() == to)) return cannot_move();
      return move_to(to, shift);
    }
    case FL_Up:
    case FL_Down: {
      const bool up = key == FL_Up;
      if (shift && !mods) return insert_group(up ? "^{}" : "_{}");
      // The navigation hook hears the key, with Shift and the other modifiers, before the cursor
      // moves; the key is then still handled here.
      if (navigation_hook) navigation_hook(this, hook_data, key, state & (FL_SHIFT | kMods));
      const int p = position();
      if (!mods) {
        if (up) {
          const int start = line_start(p);
          if (start == 0) return cannot_move();
          return up_down_position(line_start(start - 1), shift);
        }
        const int end = line_end(p);
        if (end >= size()) return cannot_move();
        return up_down_position(end + 1, shift);
      }
      if (mods == FL_CTRL) {
        int to;
        if (up) {
          to = line_start(p);
          // Ctrl+Up already at a line start goes to the start of the line before; Ctrl+Down at a
          // line end goes to the end of the next.
          if (to == p && p > 0) to = line_start(p - 1);
        } else {
          to = line_end(p);
          if (to == p && p < size()) to = line_end(p + 1);
        }
        if (to == p && (shift || mark() == p)) return cannot_move();
        return move_to(to, shift);
      }
      return 0;
    }
    case FL_Page_Up:
    case FL_Page_Down: {
      // The hook gets the modifiers without Shift, and hears even combinations this field then
      // leaves to its parents.
      if (navigation_hook) navigation_hook(this, hook_data, key, mods);
      if (mods && mods != FL_CTRL && mods != FL_ALT) return 0;
      int start = line_start(position());
      if (key == FL_Page_Up) {
        if (start == 0) return cannot_move();
        // Page Up walks back up to linesPerPage line starts, stopping at the first line; Page Down
        // walks forward, stopping on the last line.
        for (int n = linesPerPage(); n > 0 && start > 0; --n) start = line_start(start - 1);
      } else {
        if (line_end(start) >= size()) return cannot_move();
        for (int n = linesPerPage(); n > 0; --n) {
          const int end = line_end(start);
          if (end >= size()) break;
          start = end + 1;
        }
      }
      return up_down_position(start, shift);
    }
    case 'a':
    case 'b':
    case 'c':
    case 'e':
    case 'f':
    case 'g':
    case 'k':
    case 'n':
    case 'p':
    case 'v':
    case 'x':
    case 'z':
      // Only Ctrl alone counts, so these letters with Alt or Meta go to the parents. Ctrl+A goes
      // to the line start and does not select all.
      if (mods != FL_CTRL) return 0;
      switch (key) {
        case 'a':
          return move_to(line_start(position()), shift);
        case 'b':
          return move_to(previous_char(position()), shift);
        case 'c':
          copy(1);
          return 1;
        case 'e':
          return move_to(line_end(position()), shift);
        case 'f':
          return move_to(next_char(position()), shift);
        case 'g':
          // Ctrl+G, Ctrl+N and Ctrl+P answer 0 after their hook, so the parents may still act on
          // them; Ctrl+N and Ctrl+P reach the hook as Down and Up with no modifiers.
          if (cancel_hook) cancel_hook(this, hook_data);
          return 0;
        case 'k':
          if (refused()) return 1;
          if (position() != mark())
            cut();
          else
            cut(position(), line_end(position()));
          return 1;
        case 'n':
          if (navigation_hook) navigation_hook(this, hook_data, FL_Down, 0);
          return 0;
        case 'p':
          if (navigation_hook) navigation_hook(this, hook_data, FL_Up, 0);
          return 0;
        case 'v':
          if (refused()) return 1;
          // Ctrl+V asks the clipboard for plain text only.
          Fl::paste(*this, 1, Fl::clipboard_plain_text);
          return 1;
        case 'x':
          if (refused()) return 1;
          copy(1);
          cut();
          return 1;
        default:  // 'z'
          if (refused()) return 1;
          undo();
          return 1;
      }
    default:
      break;
  }
  // Keys no case took are tried as control bytes, such as the byte a Ctrl combination typed.
  return control_character(text[0]);
}

int TextInput::handle(int event) {
  const int X = inner_x(), Y = inner_y(), W = inner_w(), H = inner_h();
  switch (event) {
    case FL_KEYBOARD:
      // After tabbing in, the whole text is selected with the cursor at its end (see FL_FOCUS);
      // the first Tab then only drops the selection instead of replacing all the text with a tab.
      if (Fl::event_key() == FL_Tab && !Fl::event_state(FL_SHIFT) && input_type() == FL_MULTILINE_INPUT &&
          !tab_nav() && position() == size() && mark() == 0) {
        position(position());
        return 1;
      }
      if (active_r() && window() && this == Fl::belowmouse()) window()->cursor(FL_CURSOR_NONE);
      return handle_key();
    case FL_PUSH:
      // The click's text position is found by a trial handle_mouse and the selection is put back;
      // an unshifted click inside the focused field's selection is kept for a possible drag and
      // not passed on, so the selection survives. Secret inputs never start a drag.
      if (Fl::dnd_text_ops()) {
        const int old_position = position(), old_mark = mark();
        handle_mouse(X, Y, W, H, 0);
        const int clicked = position();
        position(old_position, old_mark);
        if (Fl::focus() == this && !Fl::event_state(FL_SHIFT) && input_type() != FL_SECRET_INPUT &&
            clicked >= std::min(position(), mark()) && clicked < std::max(position(), mark())) {
          drag_start = clicked;
          return 1;
        }
        drag_start = -1;
      }
      if (Fl::focus() != this) {
        Fl::focus(this);
        handle(FL_FOCUS);
      }
      break;
    case FL_RELEASE:
      // The middle button pastes the selection buffer. A press inside the selection released
      // without moving puts the cursor there; a drag or a multiple click copies the selection to
      // the selection buffer. A read-only field runs its callback on every release.
      if (Fl::event_button() == 2) {
        Fl::event_is_click(0);
        Fl::paste(*this, 0);
      } else if (Fl::event_is_click() && drag_start >= 0) {
        position(drag_start, drag_start);
        drag_start = -1;
      } else if (!Fl::event_is_click() || Fl::event_clicks()) {
        copy(0);
      }
      if (readonly()) do_callback();
      return 1;
    case FL_DRAG:
      if (Fl::dnd_text_ops() && drag_start >= 0) {
        if (Fl::event_is_click()) return 1;  // not moved past a click yet
        // The field the drag starts from never sees it enter, only leave.
        dnd_save_position = position();
        dnd_save_mark = mark();
        dnd_save_focus = this;
        copy(0);
        Fl::dnd();
        return 1;
      }
      break;
    case FL_FOCUS:
      // Arriving by Up puts the cursor at the start of the last line, by Down at the very start,
      // and by Tab selects all with the cursor at the end.
      switch (Fl::event_key()) {
        case FL_Up:
          up_down_position(line_start(size()));
          break;
        case FL_Down:
          up_down_position(0);
          break;
        case FL_Tab:
          position(size(), 0);
          break;
        default:
          break;
      }
      break;
    case FL_DND_ENTER:
      // A drag entering the field saves its selection and the focus holder so that FL_DND_LEAVE
      // can give both back; meanwhile the cursor follows the pointer to show where the text would
      // land.
      Fl::belowmouse(this);
      dnd_save_position = position();
      dnd_save_mark = mark();
      dnd_save_focus = Fl::focus();
      if (dnd_save_focus != this) {
        Fl::focus(this);
        handle(FL_FOCUS);
      }
      handle_mouse(X, Y, W, H, 0);
      return 1;
    case FL_DND_DRAG:
      handle_mouse(X, Y, W, H, 0);
      return 1;
    case FL_DND_LEAVE:
      position(dnd_save_position, dnd_save_mark);
      if (dnd_save_focus != this) {
        Fl::focus(dnd_save_focus);
        handle(FL_UNFOCUS);
      }
      return 1;
    case FL_DND_RELEASE:
      take_focus();
      return 1;
    default:
      break;
  }
  // All other events, among them the pushes and drags not taken above, go to the toolkit's
  // handletext with the inner box.
  return handletext(event, X, Y, W, H);
}
