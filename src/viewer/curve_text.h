// Text of the curves viewer: printf-style formatting into a string of any length, and OpenGL text at
// a raster position of the current projection.
#pragma once

#include <string>
#include <vector>

std::string curve_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Text in face 0, size 10, starting at the raster position (x, y, z).
void curve_draw_text(float x, float y, float z, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// Text in the given face and size; a negative size means its absolute value, with the text ending at
// (x, y, z) rather than starting there.
void curve_draw_text_aligned(int face, int size, float x, float y, float z, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
// A curve's name (UTF-8) as "[name]" in face 1, size 16, at x 58 and the given baseline.
void curve_draw_name(float y, const std::string &name);
// The same in the given face and size at (x, y, z); a negative size as for curve_draw_text_aligned.
void curve_draw_name_aligned(int face, int size, float x, float y, float z, const std::string &name);

// A name as the viewer draws it: runs of text in the face asked for, and the Greek letters as the
// letters of the Symbol face that show them, as labels hold them. The display's core fonts, which the
// toolkit's OpenGL text draws with, hold Greek in the Symbol face only.
struct NameRun {
  bool symbol = false;
  std::string text;  // UTF-8; for a Symbol run, the face's letters
  bool operator==(const NameRun &other) const { return symbol == other.symbol && text == other.text; }
};
std::vector<NameRun> name_runs(const std::string &name);
