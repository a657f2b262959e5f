// The curves viewer run mode: reads a results file and shows its curves in a window of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "viewer/curve_data.h"

class CurveWidget;
class Fl_Double_Window;
class Fl_Slider;
class Fl_Widget;
class My_Pack;

// argv[0] is the viewer's name; answers the process's exit code.
int viewer_main(int argc, char **argv);

// Opens the toolkit's display (the one DISPLAY names) unless it is open; without one, says so on
// standard error in the program's words and answers false. The toolkit alone would end the process
// with a bare "Can't open display".
bool open_program_display();

// The viewer's window, built but not shown. The data must outlive it.
struct ViewerWindow {
  std::unique_ptr<Fl_Double_Window> window;
  CurveWidget *widget = nullptr;
  My_Pack *slider_area = nullptr;
  std::vector<Fl_Slider *> group_sliders;
  Fl_Slider *time_slider = nullptr;
  ViewerWindow();
  ~ViewerWindow();
};
std::unique_ptr<ViewerWindow> build_viewer_window(CurveData &data, bool reverse_video);

// Slider rows added to the group being filled: one per group but the last, and the time slider.
std::vector<Fl_Slider *> add_group_sliders(CurveWidget *widget);
Fl_Slider *add_time_slider(CurveWidget *widget, std::uint32_t point_count);
// data is the group's index.
void group_slider_cb(Fl_Widget *slider, void *data);
void time_slider_cb(Fl_Widget *slider, void *data);
