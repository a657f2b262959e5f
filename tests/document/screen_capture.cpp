/*
 * Draws the caller's paint once in a double-buffered OpenGL window, with the global zoom and
 * canvas height set, and copies the back buffer into an Image in top-down rows. capture_screen
 * shows the window and pumps events until that draw has run or time runs out.
 */
#include "screen_capture.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/drawing.h"
#include "document/screen_font.h"

namespace test_output {
namespace {

class CaptureWindow : public Fl_Gl_Window {
 public:
  CaptureWindow(int w, int h) : Fl_Gl_Window(w, h, "capture") { mode(FL_RGB8 | FL_DOUBLE); }
  std::function<void()> paint;
  float scale = 1;
  float grey = 1;
  bool drawn = false;
  Image image;

  void draw() override {
    glViewport(0, 0, pixel_w(), pixel_h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w(), h(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The caller's scale holds only while paint runs; zoom is put back to 1 after.
    zoom = scale;
    canvas_height = h();
    if (paint) paint();
    zoom = 1;
    glFinish();
    image.w = w();
    image.h = h();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w()) * h() * 3);
    // Packs rows without padding, since w*3 bytes need not be a multiple of four.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    image.rgb.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(w()) * 3;
    // glReadPixels gives the bottom row first: with h = 480, image row 0 takes read row 479.
    for (int y = 0; y < h(); y++)
      std::copy(rows.begin() + static_cast<std::ptrdiff_t>((h() - 1 - y) * stride),
                rows.begin() + static_cast<std::ptrdiff_t>((h() - y) * stride),
                image.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride));
    drawn = true;
  }
};

}  // namespace

Image capture_screen(int w, int h, float zoom_level, const std::function<void()> &paint, float grey) {
  if (!open_screen_display()) return Image();
  CaptureWindow window(w, h);
  window.scale = zoom_level;
  window.grey = grey;
  window.paint = paint;
  window.show();
  // Up to 200 waits of 0.05 s, about ten seconds.
  for (int i = 0; i < 200 && !window.drawn; i++) Fl::wait(0.05);
  window.hide();
  Fl::flush();
  return window.drawn ? window.image : Image();
}

}  // namespace test_output
