#include "html/html_measure.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace {

class ToolkitMeasure : public HtmlMeasure {
 public:
  void set_font(int font, int size) override {
    if (!fl_display) fl_open_display();
    fl_font(font, size);
  }
  // Bounded so that sums of widths along a line cannot overflow, however long a word is.
  int width(const char *text, int n) override { return static_cast<int>(std::min(fl_width(text, n), 1e7)); }
  int height() override { return fl_height(); }
  int descent() override { return fl_descent(); }
};

}  // namespace

HtmlMeasure &toolkit_measure() {
  static ToolkitMeasure measure;
  return measure;
}
