/*
 * Shows one canvas in its own window and captures what it draws and its network's text. SetUp
 * opens the display and sets the default label style before showing the window. show() waits for
 * exposure and a valid canvas before redrawing.
 */
#include "canvas_fixture.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "document/line.h"
#include "document/status.h"
#include "document/text_output.h"
#include "harness.h"
#include "platform/platform.h"

namespace canvas_test {

CanvasWindow::CanvasWindow(int w, int h) {
  window_ = std::make_unique<Fl_Double_Window>(w, h, "canvas");
  // Created before end(), so the canvas becomes the window's child and the window deletes it.
  canvas_ = new BioNetwork(0, 0, w, h);
  window_->end();
}

CanvasWindow::~CanvasWindow() {
  if (window_->shown()) window_->hide();
}

void ShownCanvasTest::SetUp() {
  ASSERT_TRUE(gui::open_display());
  default_font_attribute = 67;
  default_colour = 0;
  window_ = std::make_unique<CanvasWindow>();
  window_->show();
}

void CanvasWindow::show() {
  // Away from the corner where other tests' windows open: tests run side by side on one display.
  window_->position(std::max(0, Fl::w() - window_->w()), std::max(0, Fl::h() - window_->h()));
  window_->show();
  gui::wait_for_expose(window_.get());
  gui::pump();
  // Polls at most 500 times at 10 ms, about 5 s, and goes on even if the canvas never becomes
  // valid.
  for (int i = 0; i < 500 && !canvas_->valid(); ++i) Fl::wait(0.01);
  canvas_->redraw();
  gui::pump();
}

gui::Image repaint(BioNetwork &canvas) {
  gui::pump();
  canvas.make_current();
  canvas.draw();
  // Drawing must finish before the buffer is read back.
  glFinish();
  return gui::read_back_buffer(canvas.w(), canvas.h());
}

std::string native_text(BioNetwork &canvas) {
  return capture_output([&canvas](std::FILE *file) { canvas.write_network_text(file); });
}

std::string content_text(BioNetwork &canvas) {
  const float x = canvas.network->x, y = canvas.network->y;
  // The origin is zeroed so the record head carries no view offset, then restored so the view is
  // unchanged.
  canvas.network->x = canvas.network->y = 0;
  std::string text = native_text(canvas);
  canvas.network->x = x;
  canvas.network->y = y;
  return text;
}

}  // namespace canvas_test
