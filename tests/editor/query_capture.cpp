#include "query_capture.h"

// Before the X headers, whose macros (None, Status) clash with its names in the files compiled after
// this one in the same unit.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

gui::Image draw_offscreen(Fl_Window *window) {
  gui::Image image;
  if (!window || !window->shown()) return image;
  window->make_current();
  const int w = window->w(), h = window->h();
  Fl_Offscreen pixmap = fl_create_offscreen(w, h);
  fl_begin_offscreen(pixmap);
  window->damage(FL_DAMAGE_ALL);
  static_cast<Fl_Widget *>(window)->draw();
  uchar *pixels = fl_read_image(nullptr, 0, 0, w, h);
  fl_end_offscreen();
  fl_delete_offscreen(pixmap);
  if (!pixels) return image;
  image.w = w;
  image.h = h;
  image.rgb.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 3);
  delete[] pixels;
  return image;
}
