// The GUI test harness of the editor: real widgets in-process under the test display, events sent
// through Fl::handle with positions, buttons, keys, modifiers and clicks set, time run on demand
// through the manual clock, and pixels read back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/flag_guard.h"  // for the library globals that GUI tests set

class Fl_Widget;
class Fl_Window;

namespace gui {

struct Image {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;  // row-major, top row first
  bool empty() const { return rgb.empty(); }
  // {r, g, b} of the pixel at (x, y); {-1, -1, -1} outside.
  std::vector<int> at(int x, int y) const;
  bool write_png(const std::string &path) const;  // through ImageMagick's convert
};

// Opens the display once (false when there is none).
bool open_display();
// Lets the toolkit process what is pending (expose, redraw, layout) without waiting for time to pass.
void pump();
// Waits until a shown window and the windows inside it may draw, as Fl_Window::wait_for_expose does,
// without hanging where no Expose comes: a window mapped beneath a window of a test running beside
// this one gets none until uncovered, and one whose child windows cover it whole gets none even then.
void wait_for_expose(Fl_Window *w);

// The test display's clipboard held by this process while alive. The clipboard belongs to the display,
// which the tests running beside this one share: a copy and the paste that checks it happen under it.
class ClipboardLock {
 public:
  ClipboardLock();
  ~ClipboardLock();
  ClipboardLock(const ClipboardLock &) = delete;
  ClipboardLock &operator=(const ClipboardLock &) = delete;

 private:
  int fd_ = -1;
};

// Pointer events in window coordinates of w (which must be shown). state adds modifiers such as
// FL_SHIFT, FL_CTRL, FL_ALT; the button bit is added by press and drag. clicks is Fl::event_clicks.
void move(Fl_Window *w, int x, int y, int state = 0);
void press(Fl_Window *w, int x, int y, int button = 1, int state = 0, int clicks = 0);
void drag(Fl_Window *w, int x, int y, int button = 1, int state = 0);
void release(Fl_Window *w, int x, int y, int button = 1, int state = 0);
void click(Fl_Window *w, int x, int y, int button = 1, int state = 0, int clicks = 0);
// Mouse wheel: dy > 0 scrolls down.
void wheel(Fl_Window *w, int x, int y, int dx, int dy, int state = 0);
// A key press (and its release): keysym such as 'a', FL_Left, FL_Escape; text the characters it types.
int key(Fl_Window *w, int keysym, const std::string &text = "", int state = 0);
// Text typed one key per character.
void type(Fl_Window *w, const std::string &text);
// A key of the display's keyboard pressed or released on the shown window w, as the server sends it:
// put in the display's event queue and read from there (it passes every hook of the toolkit).
// keysym as for key; state the modifiers (FL_SHIFT, FL_CTRL) held before it.
void display_key(Fl_Window *w, int keysym, bool pressed, int state = 0);

// Advances the editor's manual clock (widgets/timers.h), running the timeouts that fall due.
void run_time(double seconds);

// The pixels of a shown window as drawn now (redrawn first).
Image capture(Fl_Window *w);
// The current OpenGL context's back buffer, w x h, rows from the top as the other images keep them.
Image read_back_buffer(int w, int h);
// A rectangle of pixels: x, y, w, h.
struct Area {
  int x, y, w, h;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
// What the widget of the shown window w draws when only the part (window coordinates) is drawn again,
// as when a box that lay over it goes: black wherever nothing is drawn.
Image draw_again(Fl_Window *w, Fl_Widget *widget, const Area &part);
// Pixels whose channels differ by more than tolerance, counted outside the excluded areas; -1 when
// the sizes differ.
long count_differences(const Image &a, const Image &b, int tolerance, const std::vector<Area> &excluded = {});
// Reads a PNG (through ImageMagick's convert) into an image; empty on failure.
Image read_png(const std::string &path);

// Answers the modal windows that the code under test opens (questions, alerts, the colour chooser):
// each step runs on the next modal window shown, in order, and acts on it (presses one of its
// buttons, sets a value). Every label of each window handled is kept in texts. Steps left over when
// the object goes are dropped.
class ModalScript {
 public:
  using Step = std::function<void(Fl_Window *)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  int handled() const { return handled_; }
  const std::vector<std::string> &texts() const { return texts_; }
  // A step that presses the button labelled label.
  static Step press(const std::string &label);

 private:
  static void poll(void *self);
  std::vector<Step> steps_;
  std::vector<std::string> texts_;
  int handled_ = 0;
  Fl_Window *last_ = nullptr;
};

// The first widget in w's tree (w included) with that label, or null.
Fl_Widget *find_labelled(Fl_Widget *w, const std::string &label);

// The first widget in w's tree (w included) with that tooltip, or null.
Fl_Widget *find_tooltipped(Fl_Widget *w, const std::string &tooltip);

// A widget's place and size, compared and printed whole.
struct Box {
  int x, y, w, h;
  bool operator==(const Box &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream &operator<<(std::ostream &o, const Box &b);
Box box_of(const Fl_Widget *w);

// While alive, Xlib's input method reads no compose table. The toolkit opens an input method again
// each time it destroys a window (to see whether the input method server is still there), and reading
// the locale's table takes about 10 ms each time: a test that opens and closes hundreds of windows
// (forms, questions, menus) runs many times faster. The toolkit sees a window's end when it next reads
// events: keep this alive until the windows are gone and the event loop has run (the editor session
// pumps it as it goes). Typed text is unchanged: the tests send keys as events, never through the
// input method.
class NoComposeTable {
 public:
  NoComposeTable();
  ~NoComposeTable();
  NoComposeTable(const NoComposeTable &) = delete;
  NoComposeTable &operator=(const NoComposeTable &) = delete;

 private:
  bool had_ = false;
  std::string kept_;
};

}  // namespace gui
