#include "harness.h"

// Before the X headers, whose macros (None, Status) clash with its names.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "widgets/timers.h"

namespace gui {

namespace {

// The toolkit keeps the last event's key, modifiers and text in globals, and widgets read them later:
// an input taking the focus after a Tab selects its whole text. Each test starts as if no key had
// been pressed yet, whatever the test before it sent.
class FreshEventState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    static char empty[1] = "";
    Fl::e_keysym = Fl::e_original_keysym = 0;
    Fl::e_state = 0;
    Fl::e_text = empty;
    Fl::e_length = 0;
    Fl::e_clicks = 0;
    Fl::e_is_click = 0;
    Fl::e_dx = Fl::e_dy = 0;
  }
};

const bool fresh_event_state_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEventState);
  return true;
}();

}  // namespace

std::vector<int> Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool Image::write_png(const std::string &path) const {
  if (empty()) return false;
  const std::string cmd =
      "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgb:- '" + path + "'";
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
      // The real pointer waits in the screen's far corner, away from every test window: a window
      // mapped under it would otherwise see it enter and hover at a moment no test chose.
      if (fl_display) {
        XWarpPointer(fl_display, None, RootWindow(fl_display, fl_screen), 0, 0, 0, 0,
                     DisplayWidth(fl_display, fl_screen) - 1, DisplayHeight(fl_display, fl_screen) - 1);
        XFlush(fl_display);
      }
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
// The widget if it is a shown window, and every shown window inside it, outermost first.
void each_window(Fl_Widget *widget, const std::function<void(Fl_Window *)> &act) {
  if (Fl_Window *window = widget->as_window()) {
    if (!window->shown()) return;
    act(window);
  }
  if (Fl_Group *group = widget->as_group())
    for (int i = 0; i < group->children(); ++i) each_window(group->child(i), act);
}
}  // namespace

void wait_for_expose(Fl_Window *w) {
  if (!w || !w->shown()) return;
  // An Expose of our own over each window: the toolkit draws none before one comes, and the tests
  // read what the windows draw, not what the screen shows. A real one as well only redraws.
  each_window(w, [](Fl_Window *window) {
    XEvent expose{};
    expose.xexpose.type = Expose;
    expose.xexpose.display = fl_display;
    expose.xexpose.window = fl_xid(window);
    expose.xexpose.width = window->w();
    expose.xexpose.height = window->h();
    XSendEvent(fl_display, fl_xid(window), False, ExposureMask, &expose);
  });
  XFlush(fl_display);
  each_window(w, [](Fl_Window *window) { window->wait_for_expose(); });
}

ClipboardLock::ClipboardLock() {
  const char *display = std::getenv("DISPLAY");
  std::string name = display ? display : "";
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string path = "/tmp/viridane-tests-clipboard" + name + ".lock";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0) flock(fd_, LOCK_EX);
}

ClipboardLock::~ClipboardLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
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

void display_key(Fl_Window *w, int keysym, bool pressed, int state) {
  XEvent e{};
  XKeyEvent &k = e.xkey;
  k.type = pressed ? KeyPress : KeyRelease;
  k.display = fl_display;
  k.window = fl_xid(w);
  k.root = RootWindow(fl_display, fl_screen);
  k.subwindow = None;
  k.time = fl_event_time + 1;
  k.x = k.y = 10;
  k.x_root = w->x() + 10;
  k.y_root = w->y() + 10;
  k.state = ((state & FL_SHIFT) ? ShiftMask : 0) | ((state & FL_CTRL) ? ControlMask : 0);
  k.keycode = XKeysymToKeycode(fl_display, static_cast<KeySym>(keysym));
  k.same_screen = True;
  XPutBackEvent(fl_display, &e);
  // Read from the queue and dispatched as any event of the display.
  Fl::wait(0);
}

void type(Fl_Window *w, const std::string &text) {
  for (char c : text) key(w, static_cast<unsigned char>(c), std::string(1, c));
}

void run_time(double seconds) { advance_clock(seconds); }

Image read_back_buffer(int w, int h) {
  Image image;
  image.w = w;
  image.h = h;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows run from the bottom up.
  image.rgb.resize(rows.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * stride), stride,
                image.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride));
  return image;
}

namespace {
// A GL window's picture from its own back buffer, drawn afresh: private to the window, so windows
// of other test processes lying over it on the shared display change nothing.
Image read_gl(Fl_Gl_Window *gl) {
  gl->make_current();
  static_cast<Fl_Widget *>(gl)->draw();  // public through the base
  glFinish();
  return read_back_buffer(gl->w(), gl->h());
}

// Copies the pictures of the visible GL windows inside group into image, whose origin is at
// (ox, oy) in group's window coordinates.
void paste_gl_windows(Fl_Group *group, Image &image, int ox, int oy) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget *child = group->child(i);
    if (!child->visible()) continue;
    if (Fl_Gl_Window *gl = child->as_gl_window()) {
      if (!gl->shown()) continue;
      const Image part = read_gl(gl);
      for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) {
          const int tx = gl->x() - ox + x, ty = gl->y() - oy + y;
          if (tx < 0 || ty < 0 || tx >= image.w || ty >= image.h) continue;
          for (int c = 0; c < 3; ++c)
            image.rgb[(static_cast<std::size_t>(ty) * image.w + tx) * 3 + c] =
                part.rgb[(static_cast<std::size_t>(y) * part.w + x) * 3 + c];
        }
    } else if (Fl_Group *inner = child->as_group()) {
      // A subwindow has coordinates of its own.
      if (inner->as_window())
        paste_gl_windows(inner, image, ox - inner->x(), oy - inner->y());
      else
        paste_gl_windows(inner, image, ox, oy);
    }
  }
}
}  // namespace

namespace {

// The surface's pixels, the display made current again.
Image surface_pixels(Fl_Image_Surface &surface) {
  Image image;
  Fl_RGB_Image *rgb = surface.image();
  Fl_Display_Device::display_device()->set_current();
  if (!rgb) return image;
  image.w = rgb->w();
  image.h = rgb->h();
  image.rgb.resize(static_cast<std::size_t>(image.w) * image.h * 3);
  const int depth = rgb->d();
  const int line = rgb->ld() ? rgb->ld() : image.w * depth;
  const auto *data = reinterpret_cast<const std::uint8_t *>(rgb->data()[0]);
  for (int y = 0; y < image.h; ++y)
    for (int x = 0; x < image.w; ++x)
      for (int c = 0; c < 3; ++c)
        image.rgb[(static_cast<std::size_t>(y) * image.w + x) * 3 + c] =
            data[static_cast<std::size_t>(y) * line + x * depth + (depth >= 3 ? c : 0)];
  delete rgb;
  return image;
}

}  // namespace

Image capture(Fl_Window *w) {
  if (!w || !w->shown()) return Image();
  pump();
  if (Fl_Gl_Window *gl = w->as_gl_window()) return read_gl(gl);
  // The widgets drawn into an image of their own rather than read from the screen, where windows
  // of tests running beside this one may lie over them.
  Fl_Image_Surface surface(w->w(), w->h());
  surface.set_current();
  surface.draw(w);
  Image image = surface_pixels(surface);
  if (!image.empty()) paste_gl_windows(w, image, 0, 0);
  return image;
}

Image draw_again(Fl_Window *w, Fl_Widget *widget, const Area &part) {
  if (!w || !w->shown() || !widget || (widget != w && widget->window() != w)) return Image();
  pump();
  Fl_Image_Surface surface(w->w(), w->h());
  surface.set_current();
  fl_color(FL_BLACK);
  fl_rectf(0, 0, w->w(), w->h());
  fl_push_clip(part.x, part.y, part.w, part.h);
  widget->damage(FL_DAMAGE_ALL);
  widget->draw();
  widget->clear_damage();
  fl_pop_clip();
  return surface_pixels(surface);
}

long count_differences(const Image &a, const Image &b, int tolerance, const std::vector<Area> &excluded) {
  if (a.w != b.w || a.h != b.h || a.empty() || b.empty()) return -1;
  long count = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      if (std::any_of(excluded.begin(), excluded.end(), [&](const Area &e) { return e.holds(x, y); }))
        continue;
      const std::size_t i = (static_cast<std::size_t>(y) * a.w + x) * 3;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > tolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

Image read_png(const std::string &path) {
  Image image;
  FILE *p = popen(("identify -format '%w %h' '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return image;
  int w = 0, h = 0;
  const bool sized = std::fscanf(p, "%d %d", &w, &h) == 2;
  pclose(p);
  if (!sized || w <= 0 || h <= 0) return image;
  p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (!p) return image;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  const std::size_t got = std::fread(rgb.data(), 1, rgb.size(), p);
  pclose(p);
  if (got != rgb.size()) return image;
  image.w = w;
  image.h = h;
  image.rgb = std::move(rgb);
  return image;
}

Fl_Widget *find_labelled(Fl_Widget *w, const std::string &label) {
  if (!w) return nullptr;
  if (w->label() && label == w->label()) return w;
  if (Fl_Group *g = w->as_group()) {
    for (int i = 0; i < g->children(); ++i)
      if (Fl_Widget *found = find_labelled(g->child(i), label)) return found;
  }
  return nullptr;
}

Fl_Widget *find_tooltipped(Fl_Widget *w, const std::string &tooltip) {
  if (!w) return nullptr;
  if (w->tooltip() && tooltip == w->tooltip()) return w;
  if (Fl_Group *g = w->as_group()) {
    for (int i = 0; i < g->children(); ++i)
      if (Fl_Widget *found = find_tooltipped(g->child(i), tooltip)) return found;
  }
  return nullptr;
}

std::ostream &operator<<(std::ostream &o, const Box &b) {
  return o << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

Box box_of(const Fl_Widget *w) { return {w->x(), w->y(), w->w(), w->h()}; }

namespace {
void collect_labels(Fl_Widget *w, std::vector<std::string> &out) {
  if (w->label() && *w->label()) out.push_back(w->label());
  if (Fl_Group *g = w->as_group())
    for (int i = 0; i < g->children(); ++i) collect_labels(g->child(i), out);
}
}  // namespace

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  Fl::add_timeout(0.01, poll, this);
}

ModalScript::~ModalScript() { Fl::remove_timeout(poll, this); }

ModalScript::Step ModalScript::press(const std::string &label) {
  return [label](Fl_Window *w) {
    if (Fl_Widget *b = find_labelled(w, label)) b->do_callback();
  };
}

void ModalScript::poll(void *data) {
  auto *self = static_cast<ModalScript *>(data);
  Fl_Window *modal = Fl::modal();
  // The toolkit reuses its question window: a step runs once per showing.
  if (!modal) self->last_ = nullptr;
  if (modal && modal != self->last_ && self->handled_ < static_cast<int>(self->steps_.size())) {
    self->last_ = modal;
    collect_labels(modal, self->texts_);
    self->steps_[self->handled_++](modal);
    if (!modal->shown()) self->last_ = nullptr;
  }
  Fl::repeat_timeout(0.01, poll, data);
}

NoComposeTable::NoComposeTable() {
  const char *file = std::getenv("XCOMPOSEFILE");
  had_ = file != nullptr;
  if (file) kept_ = file;
  setenv("XCOMPOSEFILE", "/dev/null", 1);
}

NoComposeTable::~NoComposeTable() {
  if (had_)
    setenv("XCOMPOSEFILE", kept_.c_str(), 1);
  else
    unsetenv("XCOMPOSEFILE");
}

}  // namespace gui
