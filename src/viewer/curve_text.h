// Text of the curves viewer: printf-style formatting into a string of any length, and OpenGL text at
// a raster position of the current projection.
#pragma once

#include <string>

std::string curve_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Text in face 0, size 10, starting at the raster position (x, y, z).
void curve_draw_text(float x, float y, float z, const char *format, ...) __attribute__((format(printf, 4, 5)));
// Text in the given face and size; a negative size means its absolute value, with the text ending at
// (x, y, z) rather than starting there.
void curve_draw_text_aligned(int face, int size, float x, float y, float z, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
// A curve's name as "[name]" in face 1, size 16, at x 58 and the given baseline.
void curve_draw_name(float y, const std::string &name);
