// The curve view under the test display: what it draws where, and how the mouse and keys change it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "view_capture.h"
#include "viewer/curve_widget.h"
#include "viewer_test_support.h"

using namespace viewer_test;

namespace {

const std::vector<int> kWhite = {255, 255, 255};
const std::vector<int> kBlack = {0, 0, 0};
const std::vector<int> kFrame = {0, 75, 75};
const std::vector<int> kRed = {255, 0, 0};
const std::vector<int> kBlue = {0, 0, 255};

// Two flat curves, red at the largest count and blue at half of it, over ten points; the last group's
// values make the planes, and run r lifts both curves by r steps of 40.
CurveData flat_curves(std::vector<std::uint32_t> last_group = {}) {
  SampleResults sample;
  sample.names = {"red", "blue"};
  sample.colours = {0xff000000, 0x0000ff00};
  if (!last_group.empty()) {
    sample.groups = {{"G", last_group}};
    sample.runs = static_cast<std::uint32_t>(last_group.size());
  }
  sample.value = [](std::uint32_t r, std::uint32_t c, std::uint32_t) { return (c == 0 ? 1000 : 500) - 40 * r; };
  return sample.read();
}

// Looks for each curve along its length, away from its ends.
void expect_curves_at(const gui::Image &shot, CurveWidget &view, const Scene &scene, std::uint32_t run,
                      float z, const char *where) {
  const std::uint32_t *red = view.data().curve(run, 0);
  const std::uint32_t *blue = view.data().curve(run, 1);
  for (double i : {1.0, 2.5, 4.0, 6.5, 8.0}) {
    const ScreenPoint r = scene.curve_point(view, i, red[0], z);
    const ScreenPoint b = scene.curve_point(view, i, blue[0], z + 5);
    EXPECT_TRUE(colour_near(shot, r.x, r.y, kRed)) << where << ": red at point " << i << " (" << r.x << ", " << r.y << ")";
    EXPECT_TRUE(colour_near(shot, b.x, b.y, kBlue)) << where << ": blue at point " << i << " (" << b.x << ", " << b.y << ")";
  }
}

void expect_frame(const gui::Image &shot) {
  for (auto xy : {std::pair<int, int>{1, 100}, {shot.w - 2, 100}, {shot.w / 2, 1}, {shot.w / 2, shot.h - 2},
                  {0, shot.h / 2}, {shot.w - 1, shot.h / 3}})
    EXPECT_EQ(shot.at(xy.first, xy.second), kFrame) << xy.first << ", " << xy.second;
}

TEST(CurveWidget, ThreeDimensionalViewDrawsWhereTheProjectionPutsIt) {
  CurveData data = flat_curves();
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  const gui::Image shot = read_view(view);
  const Scene scene(view);
  ASSERT_EQ(shot.w, 900);
  ASSERT_EQ(shot.h, 600);
  expect_frame(shot);
  // Auto scale fits the largest count to the value axis: the red curve runs along its top.
  EXPECT_FLOAT_EQ(view.scale(), scene.B / 1000);
  expect_curves_at(shot, view, scene, 0, 0, "start view");
  // The base lines of the time axis (at depth D) and of the value axis (at X, seen from the right).
  for (double t : {0.3, 0.5, 0.7}) {
    const ScreenPoint p = scene.project(view, scene.L + t * (scene.X - scene.L), scene.A, scene.D);
    EXPECT_TRUE(colour_near(shot, p.x, p.y, kBlack, 1)) << "time axis at " << t;
    const ScreenPoint q = scene.project(view, scene.X, scene.A, t * scene.D);
    EXPECT_TRUE(colour_near(shot, q.x, q.y, kBlack, 1)) << "value axis at " << t;
  }
  // Background between the curves, and the legend's names in the text colour.
  const ScreenPoint gap = scene.curve_point(view, 5.3, 750, 0);
  EXPECT_FALSE(colour_near(shot, gap.x, gap.y, kRed, 3));
  EXPECT_FALSE(colour_near(shot, gap.x, gap.y, kBlue, 3));
  EXPECT_GT(count_colour(shot, 58, 8, 60, 40, kBlack), 20);
  EXPECT_TRUE(colour_near(shot, 35, 20, kRed, 1));  // legend lines
  EXPECT_TRUE(colour_near(shot, 35, 40, kBlue, 1));

  // A drag with button 1 turns the scene: 4 pixels make one degree.
  gui::press(v->window.get(), 400, 300);
  gui::drag(v->window.get(), 440, 292);
  gui::release(v->window.get(), 440, 292);
  EXPECT_FLOAT_EQ(view.angle_y(), 27.25f + 10);
  EXPECT_FLOAT_EQ(view.angle_x(), -170.5f - 2);
  const gui::Image turned = read_view(view);
  expect_curves_at(turned, view, scene, 0, 0, "turned");
  // Turned to face the front, the value axis moves to the left side at depth 0.
  gui::press(v->window.get(), 400, 300);
  gui::drag(v->window.get(), 400 - 4 * 40, 300);
  EXPECT_FLOAT_EQ(view.angle_y(), -2.75f);
  const gui::Image front = read_view(view);
  for (double t : {0.3, 0.7}) {
    const ScreenPoint q = scene.project(view, scene.L, scene.A, t * scene.D);
    EXPECT_TRUE(colour_near(front, q.x, q.y, kBlack, 1)) << "left value axis at " << t;
  }
  // The wheel brings the camera closer, and the curves grow with it.
  const ScreenPoint before = scene.curve_point(view, 8, 1000, 0);
  gui::wheel(v->window.get(), 400, 300, 0, 5);
  EXPECT_FLOAT_EQ(view.distance(), -45000);
  const gui::Image closer = read_view(view);
  expect_curves_at(closer, view, scene, 0, 0, "closer");
  const ScreenPoint after = scene.curve_point(view, 8, 1000, 0);
  EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y), 10);
  // Button 3 pans.
  gui::press(v->window.get(), 400, 300, 3);
  gui::drag(v->window.get(), 450, 310, 3);
  EXPECT_FLOAT_EQ(view.pan_x(), -490 + 50 * 1.18f);
  EXPECT_FLOAT_EQ(view.pan_y(), 300 + 10 * 1.18f);
  expect_curves_at(read_view(view), view, scene, 0, 0, "panned");
}

TEST(CurveWidget, PlanesOfTheLastGroupOneBehindTheOther) {
  CurveData data = flat_curves({301126, 602252, 903378});
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  ASSERT_EQ(view.plane_count(), 3u);
  const gui::Image shot = read_view(view);
  const Scene scene(view);
  expect_frame(shot);
  for (std::uint32_t p = 0; p < 3; ++p) expect_curves_at(shot, view, scene, p, p * scene.D / 2, "plane");
}

TEST(CurveWidget, TwoDimensionalViewPlotsTheLastGroupsValues) {
  CurveData data = flat_curves({301126, 602252, 903378});
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  gui::press(v->window.get(), 400, 300);
  gui::release(v->window.get(), 400, 300);
  gui::key(v->window.get(), 'c', "c");
  ASSERT_FALSE(view.display_3d());
  gui::pump();
  const gui::Image shot = read_view(view);
  const int W = shot.w, H = shot.h;
  expect_frame(shot);
  const float scale = (H - 200) / 1000.0f;
  EXPECT_FLOAT_EQ(view.scale(), scale);
  // Axes in the text colour, from the origin (80, H - 80).
  EXPECT_TRUE(colour_near(shot, W / 2.0, H - 80, kBlack, 1));
  EXPECT_TRUE(colour_near(shot, 80, H / 2.0, kBlack, 1));
  // Each curve a polyline through its count in each plane's run, at the current time point.
  for (double p : {0.25, 0.5, 1.0, 1.5, 1.75}) {
    const double x = 80 + p * (W - 160) / 2;
    const double red = 1000 - 40 * p, blue = 500 - 40 * p;
    EXPECT_TRUE(colour_near(shot, x, H - 80 - red * scale, kRed)) << p;
    EXPECT_TRUE(colour_near(shot, x, H - 80 - blue * scale, kBlue)) << p;
  }
  // Back to 3-D.
  gui::key(v->window.get(), 't', "t");
  EXPECT_TRUE(view.display_3d());
}

TEST(CurveWidget, ReverseVideoBlackBackgroundWhiteText) {
  for (bool reverse : {false, true}) {
    CurveData data = flat_curves({301126, 602252});
    auto v = show_viewer(data, reverse);
    ASSERT_TRUE(v);
    CurveWidget &view = *v->widget;
    const std::vector<int> paper = reverse ? kBlack : kWhite, ink = reverse ? kWhite : kBlack;
    for (bool three_d : {true, false}) {
      const gui::Image shot = read_view(view);
      expect_frame(shot);
      EXPECT_EQ(shot.at(shot.w - 40, 30), paper) << reverse << three_d;
      EXPECT_GT(count_colour(shot, 58, 8, 60, 40, ink), 20) << reverse << three_d;
      if (three_d) {
        const Scene scene(view);
        const ScreenPoint p = scene.project(view, (scene.L + scene.X) / 2, scene.A, scene.D);
        EXPECT_TRUE(colour_near(shot, p.x, p.y, ink, 1));
        expect_curves_at(shot, view, scene, 0, 0, "reverse");
        gui::press(v->window.get(), 400, 300);
        gui::release(v->window.get(), 400, 300);
        gui::key(v->window.get(), 'c', "c");
        gui::pump();
      } else {
        EXPECT_TRUE(colour_near(shot, 80, shot.h / 2.0, ink, 1));
      }
    }
    // "r" turns reverse video over.
    gui::key(v->window.get(), 'r', "r");
    EXPECT_EQ(view.reverse(), !reverse);
    EXPECT_EQ(read_view(view).at(view.pixel_w() - 40, 30), reverse ? kWhite : kBlack);
  }
}

TEST(CurveWidget, KeysChangeTheView) {
  SampleResults sample;
  sample.names = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10"};
  sample.colours.assign(11, 0x80808000);
  sample.value = [](std::uint32_t, std::uint32_t c, std::uint32_t) { return 100 + c; };
  CurveData data = sample.read();
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  Fl_Window *win = v->window.get();
  read_view(view);
  gui::press(win, 300, 300);
  gui::release(win, 300, 300);
  const float fitted = view.scale();
  EXPECT_FLOAT_EQ(fitted, 560.0f / 110);

  // "+" and "=" halve the scale; "-" doubles it while 4 x scale stays within the axis.
  gui::key(win, '+', "+");
  EXPECT_FALSE(view.auto_scale());
  EXPECT_FLOAT_EQ(view.scale(), fitted / 2);
  gui::key(win, '=', "=");
  EXPECT_FLOAT_EQ(view.scale(), fitted / 4);
  for (int i = 0; i < 10; ++i) gui::key(win, '-', "-");
  EXPECT_LE(4 * view.scale(), 560);
  EXPECT_GT(8 * view.scale(), 560);

  // Digits toggle curves 0 to 9; the eleventh curve has no key.
  gui::key(win, '5', "5");
  EXPECT_FALSE(view.visible(5));
  EXPECT_TRUE(view.visible(4));
  gui::key(win, '5', "5");
  EXPECT_TRUE(view.visible(5));
  gui::key(win, '0', "0");
  EXPECT_FALSE(view.visible(0));
  EXPECT_TRUE(view.visible(10));
  EXPECT_EQ(gui::key(win, 'x', "x"), 0);

  // Space resets to a nearly frontal view, not the start view, with auto scale back on.
  gui::press(win, 300, 300);
  gui::drag(win, 340, 360);
  gui::wheel(win, 300, 300, 0, 3, FL_SHIFT);
  gui::wheel(win, 300, 300, 0, 2);
  gui::key(win, ' ', " ");
  EXPECT_FLOAT_EQ(view.angle_x(), 179.75f);
  EXPECT_FLOAT_EQ(view.angle_y(), 0.75f);
  EXPECT_FLOAT_EQ(view.field_of_view(), 10);
  EXPECT_FLOAT_EQ(view.distance(), -48000);
  EXPECT_FLOAT_EQ(view.pan_x(), -490);
  EXPECT_FLOAT_EQ(view.pan_y(), 300);
  EXPECT_TRUE(view.auto_scale());
  read_view(view);
  EXPECT_FLOAT_EQ(view.scale(), fitted);

  // Escape closes the viewer's window.
  EXPECT_TRUE(win->shown());
  gui::key(win, FL_Escape);
  EXPECT_FALSE(win->shown());
}

TEST(CurveWidget, WheelAndDragLimits) {
  CurveData data = flat_curves();
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  Fl_Window *win = v->window.get();
  read_view(view);
  // The camera comes no closer than -20000.
  gui::wheel(win, 300, 300, 0, 100);
  EXPECT_FLOAT_EQ(view.distance(), -20000);
  gui::wheel(win, 300, 300, 0, -3);
  EXPECT_FLOAT_EQ(view.distance(), -23000);
  // Shift+wheel never takes the field of view below 1.
  gui::wheel(win, 300, 300, 0, -4, FL_SHIFT);
  EXPECT_FLOAT_EQ(view.field_of_view(), 6);
  gui::wheel(win, 300, 300, 0, -50, FL_SHIFT);
  EXPECT_FLOAT_EQ(view.field_of_view(), 1);
  // With a field of view of exactly 1 the counts are written beside the value labels too.
  EXPECT_FALSE(read_view(view).empty());
  // Ctrl+wheel: up halves the scale, down doubles it unless 4 x scale would pass the axis.
  const float fitted = view.scale();
  gui::wheel(win, 300, 300, 0, -1, FL_CTRL);
  EXPECT_FALSE(view.auto_scale());
  EXPECT_FLOAT_EQ(view.scale(), fitted / 2);
  gui::wheel(win, 300, 300, 0, 1, FL_CTRL);
  EXPECT_FLOAT_EQ(view.scale(), fitted);
  for (int i = 0; i < 20; ++i) gui::wheel(win, 300, 300, 0, 1, FL_CTRL);
  EXPECT_LE(4 * view.scale(), 560);
  // A drag that would take angle x to 181 degrees gives -179.
  gui::press(win, 0, 0);
  gui::drag(win, 0, 4 * 351 + 2);
  EXPECT_FLOAT_EQ(view.angle_x(), -179);
  // Zoomed far out, the labels still draw.
  for (int i = 0; i < 200; ++i) gui::wheel(win, 300, 300, 0, -1, FL_CTRL);
  EXPECT_FALSE(read_view(view).empty());
}

// Depth of the point the 3-D scene turns about, in front of the camera.
double turning_depth(CurveWidget &view) {
  return -view.pixel_h() * static_cast<double>(view.distance()) / (600.0 * view.field_of_view());
}

// Curve pixels outside the legend.
int curve_pixels(const gui::Image &shot, const std::vector<int> &colour) {
  return count_colour(shot, 0, 0, shot.w, shot.h, colour) - count_colour(shot, 0, 0, 150, 50, colour);
}

// Whatever the wheel does, the field of view stays below the half turn where the projection turns the
// drawing over, and the camera stays near enough for the scene to stand inside the far plane.
TEST(CurveWidget, WheelNeverTurnsTheDrawingOverNorLosesIt) {
  CurveData data = flat_curves();
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  Fl_Window *win = v->window.get();
  const Scene scene(view);
  // A click gives the view the keyboard.
  gui::press(win, 300, 300);
  gui::release(win, 300, 300);

  // Forty Shift+wheel steps, of the size X delivers and of a faster wheel.
  struct Widening {
    int step;
    float field_of_view;
  };
  for (const Widening &w : {Widening{1, 50}, Widening{5, 179}}) {
    SCOPED_TRACE(w.step);
    gui::key(win, ' ', " ");
    for (int i = 0; i < 40; ++i) gui::wheel(win, 300, 300, 0, w.step, FL_SHIFT);
    EXPECT_FLOAT_EQ(view.field_of_view(), w.field_of_view);
    const gui::Image shot = read_view(view);
    EXPECT_GT(curve_pixels(shot, kRed), 10);
    EXPECT_GT(curve_pixels(shot, kBlue), 10);
  }
  gui::key(win, ' ', " ");
  expect_curves_at(read_view(view), view, scene, 0, 0, "reset");

  // Zoomed out as far as the wheel goes, with the narrowest field of view and with the usual one: the
  // zoom stops short of the far plane (100000), and the curves are where the projection puts them.
  gui::wheel(win, 300, 300, 0, -50, FL_SHIFT);
  ASSERT_FLOAT_EQ(view.field_of_view(), 1);
  for (int i = 0; i < 200; ++i) gui::wheel(win, 300, 300, 0, -1);
  const float farthest = view.distance();
  EXPECT_LE(turning_depth(view), 90000);
  EXPECT_GT(turning_depth(view), 80000);
  gui::wheel(win, 300, 300, 0, -1);
  EXPECT_FLOAT_EQ(view.distance(), farthest);
  expect_curves_at(read_view(view), view, scene, 0, 0, "narrowest, farthest");

  gui::wheel(win, 300, 300, 0, 9, FL_SHIFT);
  ASSERT_FLOAT_EQ(view.field_of_view(), 10);
  for (int i = 0; i < 2000; ++i) gui::wheel(win, 300, 300, 0, -1);
  EXPECT_LE(turning_depth(view), 90000);
  EXPECT_GT(turning_depth(view), 80000);
  expect_curves_at(read_view(view), view, scene, 0, 0, "usual, farthest");
  // Narrowing the field of view there brings the camera in with it.
  gui::wheel(win, 300, 300, 0, -9, FL_SHIFT);
  EXPECT_LE(turning_depth(view), 90000);
  expect_curves_at(read_view(view), view, scene, 0, 0, "narrowed, farthest");

  // The other way the wheel stops where it always did.
  for (int i = 0; i < 200; ++i) gui::wheel(win, 300, 300, 0, 1);
  EXPECT_FLOAT_EQ(view.distance(), -20000);
}

// The value axis is labelled from the largest count whatever its size: counts above 2^31 - 1 and
// views zoomed far out included, in the 3-D and the 2-D view.
TEST(CurveWidget, ValueLabelsOfLargeCounts) {
  struct Case {
    std::uint32_t largest;
    std::vector<std::string> labels, zoomed_out;  // the five grid lines from the top; after three "+"
  };
  const Case cases[] = {
      {2147483647u,
       {"3.6e+03 mM", "2.9e+03 mM", "2.1e+03 mM", "1.4e+03 mM", "7.1e+02 mM"},
       {"2.9e+04 mM", "2.3e+04 mM", "1.7e+04 mM", "1.1e+04 mM", "5.7e+03 mM"}},
      {2147483648u,
       {"3.6e+03 mM", "2.9e+03 mM", "2.1e+03 mM", "1.4e+03 mM", "7.1e+02 mM"},
       {"2.9e+04 mM", "2.3e+04 mM", "1.7e+04 mM", "1.1e+04 mM", "5.7e+03 mM"}},
      {4294967295u,
       {"7.1e+03 mM", "5.7e+03 mM", "4.3e+03 mM", "2.9e+03 mM", "1.4e+03 mM"},
       {"5.7e+04 mM", "4.6e+04 mM", "3.4e+04 mM", "2.3e+04 mM", "1.1e+04 mM"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.largest);
    SampleResults sample;
    sample.groups = {{"G", {602252, 1204504}}};
    sample.runs = 2;
    const std::uint32_t largest = c.largest;
    sample.value = [largest](std::uint32_t, std::uint32_t, std::uint32_t p) { return p == 5 ? largest : 7u; };
    CurveData data = sample.read();
    ASSERT_EQ(data.largest, c.largest);
    auto v = show_viewer(data);
    ASSERT_TRUE(v);
    CurveWidget &view = *v->widget;
    Fl_Window *win = v->window.get();
    read_view(view);
    // A click gives the view the keyboard.
    gui::press(win, 300, 300);
    gui::release(win, 300, 300);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(view.value_label(j), c.labels[j]) << "line " << j;
    // With a field of view of 1 the count stands beside the concentration, in full.
    gui::wheel(win, 300, 300, 0, -50, FL_SHIFT);
    read_view(view);
    const std::string top = view.value_label(0);
    ASSERT_EQ(top.rfind(c.labels[0] + "  ", 0), 0u) << top;
    EXPECT_NEAR(std::stod(top.substr(c.labels[0].size() + 2)), c.largest, c.largest * 1e-6) << top;
    for (int i = 0; i < 3; ++i) gui::key(win, '+', "+");
    read_view(view);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(view.value_label(j).substr(0, 10), c.zoomed_out[j]) << "line " << j;
    // The 2-D view, fitted again, puts the largest count at its top line.
    gui::key(win, ' ', " ");
    gui::key(win, 'c', "c");
    read_view(view);
    EXPECT_EQ(view.value_label(0, true), c.labels[0]);
    // Zoomed out as far as the keys go, the labels stay numbers.
    for (int i = 0; i < 300; ++i) gui::key(win, '+', "+");
    EXPECT_GT(view.scale(), 0);
    EXPECT_FALSE(read_view(view).empty());
    for (bool flat : {false, true})
      for (const std::string &label : {view.value_label(0, flat), view.value_label(3, flat)})
        EXPECT_EQ(label.find_first_of("in"), std::string::npos) << label;
  }
}

// A last group of two equal values shows one plane; files without values draw only the background.
TEST(CurveWidget, OnePlaneForTwoEqualValuesAndNothingWithoutValues) {
  CurveData equal = flat_curves({602252, 602252});
  EXPECT_EQ(CurveWidget(0, 0, 10, 10, equal).plane_count(), 1u);
  CurveData two = flat_curves({602252, 602253});
  EXPECT_EQ(CurveWidget(0, 0, 10, 10, two).plane_count(), 2u);

  CurveData empty = read_bytes("2 0 50\n1\nG\n2\n1\n2\n");
  ASSERT_FALSE(empty.error);
  auto v = show_viewer(empty);
  ASSERT_TRUE(v);
  const gui::Image shot = read_view(*v->widget);
  EXPECT_EQ(count_colour(shot, 0, 0, shot.w, shot.h, kWhite, 0), shot.w * shot.h);
}

}  // namespace
