/*
 * Shows the document layer's status messages in the main window's status box. install_status_line
 * records the calling thread as the widget thread and registers status_sink. A message from that
 * thread is shown at once; one from another thread is copied to the heap and passed to Fl::awake,
 * whose callback shows it on the widget thread.
 */
#include "editor/status_line.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <memory>
#include <string>
#include <thread>

#include "document/status.h"
#include "editor/main_window.h"

StatusBox::StatusBox(int x, int y, int w, int h, const char *label) : Fl_Box(x, y, w, h, label) {}

void StatusBox::draw() {
  draw_box();
  // With no text, only the box is drawn.
  if (!label() || !*label()) return;
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  // The final 0 turns off symbol drawing, so an '@' in a message is drawn as plain text.
  fl_draw(label(), x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
          h() - Fl::box_dh(box()), align(), nullptr, 0);
}

namespace {
std::thread::id widget_thread;

void show_status(const char *text) {
  if (!main_window || !main_window->status_box) return;
  main_window->status_box->copy_label(text);
  main_window->status_box->redraw();
}

void show_status_later(void *data) {
  // Takes back the copy that status_sink handed over, so it is freed once shown.
  std::unique_ptr<std::string> text(static_cast<std::string *>(data));
  show_status(text->c_str());
}

void status_sink(const char *text) {
  // A null text clears the line; a longer one is cut to kStatusLength characters.
  std::string line = text ? std::string(text).substr(0, kStatusLength) : std::string();
  if (std::this_thread::get_id() == widget_thread) {
    show_status(line.c_str());
    return;
  }
  auto copy = std::make_unique<std::string>(std::move(line));
  // Fl::awake returns 0 when it queued the call, and the callback then owns the copy. On failure,
  // the unique_ptr frees it.
  if (Fl::awake(show_status_later, copy.get()) == 0) copy.release();
}
}  // namespace

void install_status_line() {
  static bool locked = false;
  // Once per run: it turns on the toolkit's wake-up channel that Fl::awake needs.
  if (!locked) {
    Fl::lock();
    locked = true;
  }
  widget_thread = std::this_thread::get_id();
  set_status_sink(status_sink);
}

void remove_status_line() { set_status_sink(nullptr); }
