// The curves viewer's OpenGL view: the curves of a block of runs in 3-D, one plane per run, or in 2-D
// against the last group's values at one time point; turned, panned and zoomed with the mouse.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/curve_data.h"
#include "viewer/curve_raster.h"

class Fl_Slider;
class My_Pack;

class CurveWidget : public Fl_Gl_Window {
 public:
  CurveWidget(int x, int y, int w, int h, CurveData &data);

  void draw() override;
  int handle(int event) override;

  // Pointer drag to (x, y) with the given button (1 turns, 3 pans).
  void drag(int button, int x, int y);
  void set_mouse_origin(int x, int y);
  // A wheel step dy (positive downwards) with the modifier state.
  void wheel(int dy, int state);
  // A key other than Escape; answers whether it did something.
  bool key(int key);
  void draw_legend(bool with_values);
  // The first run shown, from the group sliders' values.
  void select_runs();

  // Rows that the display-mode key shows and hides, and the slider the widget keeps as wide as itself.
  void set_sliders(My_Pack *area, Fl_Slider *time_slider) {
    slider_area_ = area;
    time_slider_ = time_slider;
  }

  My_Pack *slider_area() const { return slider_area_; }
  CurveData &data() { return data_; }
  std::uint64_t first_run() const { return first_run_; }
  std::uint32_t plane_count() const;
  float scale() const { return scale_; }
  bool auto_scale() const { return auto_scale_; }
  bool display_3d() const { return display_3d_; }
  bool visible(std::uint32_t curve) const { return curve < visible_.size() && visible_[curve]; }
  float angle_x() const { return angle_x_; }
  float angle_y() const { return angle_y_; }
  float pan_x() const { return pan_x_; }
  float pan_y() const { return pan_y_; }
  float field_of_view() const { return fov_; }
  float distance() const { return distance_; }
  int time_index() const { return time_index_; }
  void time_index(int t) { time_index_ = t; }
  bool reverse() const { return reverse_; }
  void reverse(bool on) { reverse_ = on; }
  // How far (in pixels) a point of a 3-D curve that is left out may lie from the strip drawn; 0 draws
  // every point.
  float strip_tolerance() const { return strip_tolerance_; }
  void strip_tolerance(float pixels) { strip_tolerance_ = pixels; }
  // The caption of the j-th value grid line from the top, for the widget's height and scale as they
  // are: the 3-D view's, or the 2-D view's when flat.
  std::string value_label(int j, bool flat = false);
  // Points of the curves that the last 3-D drawing sent to the renderer.
  std::uint64_t drawn_points() const { return drawn_points_; }

 private:
  void reset_pan();
  // Brings the camera in as far as the whole scene needs to lie well inside the far plane, and never
  // nearer than the wheel may come.
  void keep_scene_in_depth();
  // Halves the scale, but never to 0: every value would then lie on the zero line, under labels of
  // infinite counts.
  void halve_scale() {
    if (scale_ / 2 > 0) scale_ /= 2;
  }
  void draw_3d(int W, int H, float L, float xstep);
  // The product of the projection and model-view matrices set now.
  void scene_matrix(float m[16]) const;
  // The window positions of the curves and, when they all lie in view, their picture; touches no
  // OpenGL state, so that it can run beside the drawing of the grid.
  void prepare_curves(const float m[16], int W, int H, float L, float xstep, float spacing);
  void draw_curves(int W, int H, float L, float xstep);
  // Whether the last prepared curves all lie in the view volume, and so in the picture.
  bool all_curves_in_view() const;
  void draw_2d(int W, int H);
  void text_colour() const;

  CurveData &data_;
  std::uint64_t first_run_ = 0;
  float scale_ = 1.0f;
  float divisions_ = 5.0f;
  bool auto_scale_ = true;
  bool display_3d_ = true;
  std::vector<char> visible_;
  float angle_x_ = -170.5f;
  float angle_y_ = 27.25f;
  float pan_x_ = -450;
  float pan_y_ = 285;
  float fov_ = 10.0f;
  float distance_ = -50000;
  int time_index_ = 0;
  bool reverse_ = false;
  My_Pack *slider_area_ = nullptr;
  Fl_Slider *time_slider_ = nullptr;
  float last_x_ = 0;
  float last_y_ = 0;
  // A fifth of the curves' width.
  float strip_tolerance_ = 0.5f;
  std::uint64_t drawn_points_ = 0;
  // The curves of the last 3-D drawing in drawing order, their window positions and picture.
  struct PlacedCurve {
    std::uint32_t run, curve;
    float z;
    bool in_view;
  };
  std::vector<PlacedCurve> curves_;
  CurveRaster raster_;
};
