#include "harness.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "widgets/timers.h"

namespace gui {

std::vector<int> Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Image::write_png(const std::string &path) const {
  if (empty()) return false;
  const std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgb:- '" +
                          path + "'";
  FILE *p = popen(cmd.c_str(), "w");
  if (!p) return false;
  const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), p) == rgb.size();
  return pclose(p) == 0 && ok;
}

bool open_display() {
  static int state = -1;
  if (state < 0) {
    state = 0;
    if (std::getenv("DISPLAY")) {
      fl_open_display();
      state = fl_display ? 1 : 0;
    }
  }
  return state == 1;
}

void pump() {
  for (int i = 0; i < 5; ++i) {
    Fl::flush();
    Fl::check();
  }
}

namespace {
void set_position(Fl_Window *w, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = x + w->x_root();
  Fl::e_y_root = y + w->y_root();
}
int button_bit(int button) { return button == 1 ? FL_BUTTON1 : button == 2 ? FL_BUTTON2 : FL_BUTTON3; }
}  // namespace

void move(Fl_Window *w, int x, int y, int state) {
  set_position(w, x, y);
  Fl::e_state = state;
  Fl::handle(FL_MOVE, w);
}

void press(Fl_Window *w, int x, int y, int button, int state, int clicks) {
  set_position(w, x, y);
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = state | button_bit(button);
  Fl::e_clicks = clicks;
  Fl::e_is_click = 1;
  Fl::handle(FL_PUSH, w);
}

void drag(Fl_Window *w, int x, int y, int button, int state) {
  set_position(w, x, y);
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = state | button_bit(button);
  Fl::e_is_click = 0;
  Fl::handle(FL_DRAG, w);
}

void release(Fl_Window *w, int x, int y, int button, int state) {
  set_position(w, x, y);
  Fl::e_keysym = FL_Button + button;
  Fl::e_state = state;
  Fl::handle(FL_RELEASE, w);
}

void click(Fl_Window *w, int x, int y, int button, int state, int clicks) {
  press(w, x, y, button, state, clicks);
  release(w, x, y, button, state);
}

void wheel(Fl_Window *w, int x, int y, int dx, int dy, int state) {
  set_position(w, x, y);
  Fl::e_state = state;
  Fl::e_dx = dx;
  Fl::e_dy = dy;
  Fl::handle(FL_MOUSEWHEEL, w);
}

int key(Fl_Window *w, int keysym, const std::string &text, int state) {
  static char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  Fl::e_keysym = keysym;
  Fl::e_original_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = buffer;
  Fl::e_length = static_cast<int>(std::strlen(buffer));
  const int used = Fl::handle(FL_KEYDOWN, w);
  Fl::handle(FL_KEYUP, w);
  return used;
}

void type(Fl_Window *w, const std::string &text) {
  for (char c : text) key(w, static_cast<unsigned char>(c), std::string(1, c));
}

void run_time(double seconds) { advance_clock(seconds); }

Image capture(Fl_Window *w) {
  Image image;
  if (!w || !w->shown()) return image;
  w->redraw();
  pump();
  image.w = w->w();
  image.h = w->h();
  // What the display shows of the window: the X server holds every window's pixels, OpenGL ones
  // included, once the toolkit has flushed them.
  Fl_Window *top = w->top_window();
  top->make_current();
  uchar *pixels = fl_read_image(nullptr, w->x_root() - top->x_root(), w->y_root() - top->y_root(), image.w,
                                image.h);
  if (!pixels) return Image();
  image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.w) * image.h * 3);
  delete[] pixels;
  return image;
}

}  // namespace gui
