#include "viewer/curve_text.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <cstdarg>
#include <cstdio>

namespace {

std::string vformat(const char *format, va_list ap) {
  va_list again;
  va_copy(again, ap);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  std::string out;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

void draw_at(int face, int size, float x, float y, float z, const std::string &text) {
  const bool right = size < 0;
  gl_font(face, right ? -size : size);
  glRasterPos3f(x, y, z);
  // The shift is in window pixels, so the text ends at the point whatever the projection.
  if (right) glBitmap(0, 0, 0, 0, static_cast<float>(-gl_width(text.c_str())), 0, nullptr);
  gl_draw(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

std::string curve_format(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out = vformat(format, ap);
  va_end(ap);
  return out;
}

void curve_draw_text(float x, float y, float z, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = vformat(format, ap);
  va_end(ap);
  draw_at(FL_HELVETICA, 10, x, y, z, text);
}

void curve_draw_text_aligned(int face, int size, float x, float y, float z, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = vformat(format, ap);
  va_end(ap);
  draw_at(face, size, x, y, z, text);
}

void curve_draw_name(float y, const std::string &name) {
  draw_at(FL_HELVETICA_BOLD, 16, 58, y, 0, "[" + name + "]");
}
