// Text measuring for the documentation viewer's layout. The layout takes it as an interface so that
// pages can be laid out where no display is open (tests, fuzzing) with metrics of their own.
#pragma once

class HtmlMeasure {
 public:
  virtual ~HtmlMeasure() = default;
  // font is a toolkit font id, size in pixels.
  virtual void set_font(int font, int size) = 0;
  // In the font last set.
  virtual int width(const char *text, int n) = 0;
  virtual int height() = 0;
  virtual int descent() = 0;
};

// The toolkit's font metrics of the screen (opens the display on first use).
HtmlMeasure &toolkit_measure();
