// Thinning of a line strip to what the screen can show: points that lie within a fraction of a pixel
// of the line drawn through their neighbours add nothing a pixel can hold, but each segment costs its
// drawing a setting-up of its own.
#pragma once

#include <cstdint>
#include <vector>

// Appends to kept the indices of the points of a strip (x, y pairs in window pixels) to draw so that
// every point left out, and so every segment between such points, lies within tolerance of the strip
// drawn. The first and the
// last point are always kept; a tolerance of 0 or less keeps every point.
void thin_screen_strip(const float *xy, std::uint32_t count, float tolerance,
                       std::vector<std::uint32_t> &kept);
