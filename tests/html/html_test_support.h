// Metrics of a made-up font for the documentation viewer's tests: every byte is half the size wide,
// lines are 1.25 sizes high with a quarter size below the baseline. Layouts come out in round numbers
// and need no display.
#pragma once

#include "html/html_measure.h"
#include "editor/harness.h"

class Fl_Widget;
class Fl_Window;

class FixedMeasure : public HtmlMeasure {
 public:
  void set_font(int, int size) override { size_ = size; }
  int width(const char *, int n) override { return n * (size_ / 2); }
  int height() override { return size_ + size_ / 4; }
  int descent() override { return size_ / 4; }

 private:
  int size_ = 16;
};

// The widget drawn into an image of its own (its window shown): windows of tests running at the same
// time on the display may cover its window, so reading the screen would not do.
gui::Image render_offscreen(Fl_Window *window, Fl_Widget *widget);
