// An OpenGL window under the test display that draws once and hands back its pixels.
#pragma once

#include <functional>

#include "output_checks.h"

namespace test_output {

// Shows a w x h OpenGL window with its origin at the top left and one unit per pixel, clears it to
// the grey level given, sets the drawing zoom and canvas height, lets paint draw, and answers the
// pixels read back from the window (an empty image when there is no display or nothing was drawn).
// The display is opened the way the program opens it, so a server that is resetting is waited for.
Image capture_screen(int w, int h, float zoom, const std::function<void()> &paint, float grey = 1.0f);

}  // namespace test_output
