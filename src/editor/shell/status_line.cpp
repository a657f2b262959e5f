#include "editor/shell/status_line.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

#include "document/status.h"
#include "editor/shell/main_window.h"

StatusBox::StatusBox(int x, int y, int w, int h, const char *label) : Fl_Box(x, y, w, h, label) {}

void StatusBox::draw() {
  draw_box();
  if (!label() || !*label()) return;
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
  fl_draw(label(), x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
          h() - Fl::box_dh(box()), align(), nullptr, 0);
}

namespace {
// On the event-loop thread only: the status library hands messages of other threads over through wake.
void show_status(const char *text) {
  if (!main_window || !main_window->status_box) return;
  const std::string line = text ? std::string(text).substr(0, kStatusLength) : std::string();
  main_window->status_box->copy_label(line.c_str());
  main_window->status_box->redraw();
}

void deliver_on_loop(void *) { deliver_status(); }

// Called on the thread that showed the message.
void wake_loop() { Fl::awake(deliver_on_loop, nullptr); }
}  // namespace

void install_status_line() {
  static bool locked = false;
  // Once per run: it turns on the toolkit's wake-up channel that Fl::awake needs.
  if (!locked) {
    Fl::lock();
    locked = true;
  }
  set_status_sink(show_status, wake_loop);
}

void remove_status_line() { set_status_sink(nullptr); }
