// Pixels of a window drawn into an offscreen image: unlike the screen, it is not disturbed by other
// windows on the test display (tests run in parallel there, and without a window manager they overlap).
#pragma once

#include "harness.h"

gui::Image draw_offscreen(Fl_Window *window);
