/*
 * Draws a white panel with a mouse picture for the pressed button, a keyboard picture for the held
 * modifiers and three caption columns of four lines each, with the held modifier's line lit. Each
 * panel joins a shared list on construction and leaves it on destruction; the first to join
 * installs one system handler for the display's raw events, and the last to leave removes it. That
 * handler and the canvas both go through set_captions, which packs a button digit and a modifier
 * digit into button_state and repaints only when the code or a caption differs.
 */
#include "editor/shell/mouse_help.h"

#include <FL/Fl.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

#include "editor/shell/pictures.h"

namespace {
// Indexed by the button digit 1 to 4; slot 0 is null because no button digit is 0, and the
// constructor skips it.
const char *const kMousePictures[5] = {nullptr, "hp-mouse-1.png", "hp-mouse-2.png", "hp-mouse-3.png",
                                       "hp-mouse.png"};
// Indexed by the modifier digit: Shift adds 1 and Ctrl adds 2, so both held (3) picks the last.
const char *const kKeyPictures[4] = {"kbd.png", "kbd-shift.png", "kbd-ctrl.png", "kbd-shift-ctrl.png"};
const Fl_Color kGrey = 0xA0A0A000;

// The panels shown by the display's events (one per main window).
std::vector<MouseHelp *> &panels() {
  static std::vector<MouseHelp *> shown;
  return shown;
}
}  // namespace

MouseHelp::MouseHelp(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  // Decoded once, here, so that no repaint waits for a decoder.
  for (const char *name : kMousePictures)
    if (name) builtin_picture(name);
  for (const char *name : kKeyPictures) builtin_picture(name);
  clear();
  // One handler serves every panel, so it is added only when the list was empty.
  if (panels().empty()) Fl::add_system_handler(follow_modifiers, nullptr);
  panels().push_back(this);
}

MouseHelp::~MouseHelp() {
  panels().erase(std::remove(panels().begin(), panels().end(), this), panels().end());
  if (panels().empty()) Fl::remove_system_handler(follow_modifiers);
}

int MouseHelp::follow_modifiers(void *event, void *) {
  const XEvent *e = static_cast<const XEvent *>(event);
  unsigned state = 0;
  switch (e->type) {
    case KeyPress:
    case KeyRelease: {
      // The state an event carries is the one before it: a Shift or Ctrl key changes it.
      state = e->xkey.state;
      XKeyEvent key = e->xkey;
      const KeySym symbol = XLookupKeysym(&key, 0);
      unsigned mask = 0;
      if (symbol == XK_Shift_L || symbol == XK_Shift_R) mask = ShiftMask;
      if (symbol == XK_Control_L || symbol == XK_Control_R) mask = ControlMask;
      // A Shift press with state 0 gives ShiftMask, so held becomes 1; its release clears the bit
      // again.
      state = e->type == KeyPress ? state | mask : state & ~mask;
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      state = e->xbutton.state;
      break;
    case MotionNotify:
      state = e->xmotion.state;
      break;
    case EnterNotify:
    case LeaveNotify:
      state = e->xcrossing.state;
      break;
    default:
      return 0;
  }
  const std::uint32_t held = ((state & ShiftMask) ? 1 : 0) + ((state & ControlMask) ? 2 : 0);
  for (MouseHelp *panel : panels()) panel->set_captions(held, nullptr);
  // Zero lets the toolkit go on and deliver the event as usual.
  return 0;
}

void MouseHelp::clear() {
  for (const char *&c : captions) c = " ";
}

void MouseHelp::set_captions(std::uint32_t code, const char **new_captions) {
  bool changed = code != last_code;
  if (new_captions) {
    for (int i = 0; i < 12; ++i) {
      if (captions[i] != new_captions[i]) changed = true;
      captions[i] = new_captions[i];
    }
  }
  if (!changed) return;
  last_code = code;
  // Code 2 (Ctrl) turns 0x40 into 0x42; code 0x20 then turns that into 0x22, the second button
  // pressed with Ctrl.
  if (code < 16)
    button_state = (button_state & 0xF0) | (code & 15);
  else
    button_state = (button_state & 0x0F) | (code & 0xF0);
  redraw();
}

void MouseHelp::draw() {
  fl_color(FL_WHITE);
  fl_rectf(x(), y(), w(), h());
  fl_push_clip(x(), y(), w(), h());
  const std::uint32_t pressed = (button_state >> 4) & 15;
  if (pressed >= 1 && pressed <= 4) builtin_picture(kMousePictures[pressed])->draw(x() + 123, y() + 50);
  fl_pop_clip();
  const std::uint32_t held = button_state & 15;
  if (held <= 3) builtin_picture(kKeyPictures[held])->draw(x() + w() - 58, y() + 40);
  draw_panel(0, x() + 126, y() + 50);
  draw_panel(1, x() + 141, y() + 50);
  draw_panel(2, x() + 156, y() + 50);
}

void MouseHelp::draw_panel(int button, int bx, int by) {
  fl_font(FL_HELVETICA_BOLD, 10);
  const int lh = fl_height(), d = fl_descent();
  fl_color(FL_BLACK);
  fl_line_style(FL_SOLID, 1);
  const int cx = caption_column_x[button] + bx;
  const int top = by - 28;
  fl_begin_line();
  fl_vertex(bx + 6, by);
  fl_vertex(bx + 6, by - 4);
  fl_vertex(cx, by - 4);
  fl_vertex(cx, top);
  fl_vertex(cx + 4, top);
  fl_end_line();
  fl_line(cx + 4, top - lh - 5, cx + 4, top + 2 * lh - 4);
  const int prefix_x = cx + 6;
  const int caption_x = prefix_x + static_cast<int>(fl_width("S: ") + 2);
  const int b = top + lh - d;
  static const char *const kPrefixes[4] = {"N:", "S:", "C:", "K:"};
  const int baselines[4] = {b - lh - 7, b - 3 - lh / 2, b + 1, b + lh - 2};
  const int held = static_cast<int>(button_state & 15);
  for (int m = 0; m < 4; ++m) {
    const bool lit = m == held;
    fl_color(lit ? FL_RED : kGrey);
    fl_draw(kPrefixes[m], prefix_x, baselines[m]);
    fl_color(lit ? FL_BLACK : kGrey);
    // Captions are read button by button, so button 2 with Ctrl (m 2) reads slot 6; a null slot
    // draws no text.
    const char *caption = captions[button * 4 + m];
    if (caption) fl_draw(caption, caption_x, baselines[m]);
  }
  fl_line_style(0);
}

int MouseHelp::handle(int event) { return Fl_Widget::handle(event); }
