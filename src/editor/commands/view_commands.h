// The View menu's commands beyond the menu's callbacks: the zoom slider.
#pragma once

class Fl_Widget;

// The slider's value in percent becomes the current canvas's zoom, about the window's centre.
void zoom_slider_cb(Fl_Widget *slider, void *data);
