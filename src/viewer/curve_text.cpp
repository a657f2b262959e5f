/*
 * Formats printf-style text into strings and draws it with the toolkit's OpenGL text at a raster
 * position. A negative size shifts the text left by its own pixel width so that it ends at the
 * point. Names are split into runs, so that Greek letters draw in the Symbol face and other text
 * in the face asked for; the runs are drawn one after another, inside square brackets.
 */
#include "viewer/curve_text.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <cstdarg>
#include <cstdio>

#include "common/label_characters.h"

namespace {

// First tries a 256-byte buffer. If vsnprintf reports n characters that do not fit, the string is
// sized to n + 1 for the terminator and formatted again from the copy, because the first pass used
// up ap; it is then trimmed to n. A negative n gives an empty string.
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
  // For example, -10 draws at size 10, with the text ending at (x, y, z).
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

std::vector<NameRun> name_runs(const std::string &name) {
  std::vector<NameRun> runs;
  for (std::size_t i = 0; i < name.size();) {
    // Each step reads one label character of c.length bytes. A Symbol character adds its one code
    // byte, any other its own bytes, and a change between the two starts a new run. An empty name
    // gives no runs.
    const LabelCharacter c = label_character(name.c_str() + i);
    if (runs.empty() || runs.back().symbol != c.symbol) runs.push_back({c.symbol, std::string()});
    if (c.symbol)
      runs.back().text += static_cast<char>(c.code);
    else
      runs.back().text.append(name, i, c.length);
    i += c.length;
  }
  return runs;
}

void curve_draw_name_aligned(int face, int size, float x, float y, float z, const std::string &name) {
  std::vector<NameRun> runs = name_runs(name);
  runs.insert(runs.begin(), NameRun{false, "["});
  runs.push_back({false, "]"});
  const int points = size < 0 ? -size : size;
  glRasterPos3f(x, y, z);
  if (size < 0) {
    // The whole width is summed with each run's own face before anything is drawn, since the one
    // shift must come first.
    double width = 0;
    for (const NameRun &run : runs) {
      gl_font(run.symbol ? FL_SYMBOL : face, points);
      width += gl_width(run.text.c_str());
    }
    // The shift is in window pixels, so the text ends at the point whatever the projection.
    glBitmap(0, 0, 0, 0, static_cast<float>(-width), 0, nullptr);
  }
  // Each run goes on from where the one before it ended.
  for (const NameRun &run : runs) {
    gl_font(run.symbol ? FL_SYMBOL : face, points);
    gl_draw(run.text.c_str(), static_cast<int>(run.text.size()));
  }
}

void curve_draw_name(float y, const std::string &name) {
  curve_draw_name_aligned(FL_HELVETICA_BOLD, 16, 58, y, 0, name);
}
