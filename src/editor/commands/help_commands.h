// The Help menu's About window and the Credits window it opens.
#pragma once

class Fl_Widget;
class Fl_Window;

// The Credits window, made on first use.
void credits_cb(Fl_Widget *, void *);
// Hides the window given as user data.
void hide_window_cb(Fl_Widget *, void *window);

// The two windows once made, else null (for the tests).
Fl_Window *about_window();
Fl_Window *credits_window();
