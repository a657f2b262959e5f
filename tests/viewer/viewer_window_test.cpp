// The viewer's window: its geometry by group count, the group and time sliders, and the display
// mode's rows.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Slider.H>

#include "view_capture.h"
#include "viewer/curve_widget.h"
#include "viewer_test_support.h"
#include "widgets/my_pack.h"

using namespace viewer_test;

namespace {

// Curves whose flat counts name their run: run r draws at 100 + 10 r for curve 0 and half of it for
// curve 1.
CurveData groups_of(const std::vector<std::uint32_t> &sizes) {
  SampleResults sample;
  sample.names = {"A", "B"};
  sample.colours = {0xff000000, 0x0000ff00};
  sample.points = 5;
  sample.runs = 1;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    SampleResults::Group group{"G" + std::to_string(g), {}};
    for (std::uint32_t i = 0; i < sizes[g]; ++i) group.copies.push_back(602252 * (i + 1));
    sample.groups.push_back(group);
    sample.runs *= sizes[g];
  }
  sample.value = [](std::uint32_t r, std::uint32_t c, std::uint32_t) { return (100 + 10 * r) / (c + 1); };
  return sample.read();
}

TEST(ViewerWindow, GeometryByGroupCount) {
  struct Case {
    std::vector<std::uint32_t> sizes;
    int window_h;
    bool area_shown;
    std::vector<int> slider_widths;
    int view_h;  // once laid out
  } cases[] = {
      {{}, 600, false, {}, 600},
      {{3}, 620, false, {}, 620},
      {{2, 3, 4}, 680, true, {140, 230}, 630},
      {{2, 10, 2}, 680, true, {140, 750}, 630},  // 90 x 9 + 50 is more than 750
  };
  for (const Case &c : cases) {
    CurveData data = groups_of(c.sizes);
    ASSERT_FALSE(data.error) << data.message;
    auto v = show_viewer(data);
    ASSERT_TRUE(v);
    Fl_Double_Window &win = *v->window;
    EXPECT_EQ(win.w(), 900);
    EXPECT_EQ(win.h(), c.window_h);
    EXPECT_STREQ(win.label(), "Torvane");
    EXPECT_STREQ(win.xclass(), "Torvane");
    EXPECT_EQ(v->slider_area->visible() != 0, c.area_shown);
    ASSERT_EQ(v->group_sliders.size(), c.slider_widths.size());
    for (std::size_t i = 0; i < c.slider_widths.size(); ++i) {
      Fl_Slider *s = v->group_sliders[i];
      EXPECT_EQ(s->w(), c.slider_widths[i]);
      EXPECT_EQ(s->h(), 20);
      EXPECT_EQ(s->minimum(), 0);
      EXPECT_EQ(s->maximum(), c.sizes[i] - 1.0);
      EXPECT_EQ(s->value(), 0);
      EXPECT_EQ(s->type(), FL_HOR_NICE_SLIDER);
      EXPECT_EQ(s->color(), 140u);
      EXPECT_EQ(s->selection_color(), 88u);
      EXPECT_EQ(s->labelcolor(), 255u);
      EXPECT_STREQ(s->label(), data.groups[i].labels[0].c_str());
      // A row: the 20-pixel indent, then the slider.
      EXPECT_EQ(s->x(), s->parent()->x() + 20);
    }
    EXPECT_FALSE(v->time_slider->parent()->visible());
    EXPECT_EQ(v->widget->w(), 900);
    EXPECT_EQ(v->widget->h(), c.view_h);
    EXPECT_EQ(v->widget->plane_count(), c.sizes.empty() ? 1 : c.sizes.back());
    // The toolkit's background, which fills the slider area (its grey ramp cannot hold a zero: red 1).
    uchar r, g, b;
    Fl::get_color(FL_BACKGROUND_COLOR, r, g, b);
    EXPECT_LE(r, 1);
    EXPECT_EQ(g, 75);
    EXPECT_EQ(b, 75);
  }
}

TEST(ViewerWindow, GroupSlidersChooseTheBlockOfRuns) {
  CurveData data = groups_of({2, 3, 4});
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  CurveWidget &view = *v->widget;
  ASSERT_EQ(v->group_sliders.size(), 2u);
  EXPECT_EQ(view.plane_count(), 4u);
  EXPECT_EQ(view.first_run(), 0u);

  Fl_Slider *first = v->group_sliders[0], *second = v->group_sliders[1];
  first->value(1);
  first->do_callback();
  second->value(2);
  second->do_callback();
  EXPECT_EQ(view.first_run(), 20u);  // 1 x (3 x 4) + 2 x 4
  EXPECT_EQ(data.groups[0].selected, 1u);
  EXPECT_EQ(data.groups[1].selected, 2u);
  EXPECT_STREQ(first->label(), "  [G0] = 2 mM");
  EXPECT_STREQ(second->label(), "  [G1] = 3 mM");

  // The four planes show runs 20 to 23.
  gui::pump();
  const gui::Image shot = read_view(view);
  const Scene scene(view);
  for (std::uint32_t p = 0; p < 4; ++p) {
    const std::uint32_t run = 20 + p;
    for (double i : {1.0, 2.5, 3.0}) {
      const ScreenPoint a = scene.curve_point(view, i, 100 + 10 * run, p * scene.D / 3);
      EXPECT_TRUE(colour_near(shot, a.x, a.y, {255, 0, 0})) << "run " << run << " point " << i;
      const ScreenPoint b = scene.curve_point(view, i, (100 + 10 * run) / 2, p * scene.D / 3 + 5);
      EXPECT_TRUE(colour_near(shot, b.x, b.y, {0, 0, 255})) << "run " << run << " point " << i;
    }
  }
  // Back to the first block: runs 0 to 3 are not at run 20's height.
  first->value(0);
  first->do_callback();
  second->value(0);
  second->do_callback();
  EXPECT_EQ(view.first_run(), 0u);
  const gui::Image back = read_view(view);
  const ScreenPoint old = scene.curve_point(view, 2.5, 100 + 10 * 20, 0);
  EXPECT_FALSE(colour_near(back, old.x, old.y, {255, 0, 0}, 1));
}

TEST(ViewerWindow, TimeSliderSetsTheTimePointOfTheTwoDimensionalView) {
  CurveData data = groups_of({3});
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  Fl_Slider *time = v->time_slider;
  EXPECT_EQ(time->maximum(), 4);
  EXPECT_STREQ(time->label(), " Time");
  time->value(3);
  time->do_callback();
  EXPECT_EQ(v->widget->time_index(), 3);
  EXPECT_STREQ(time->label(), " t = 3 s");
  // The view keeps the slider as wide as itself less 100 pixels.
  read_view(*v->widget);
  EXPECT_EQ(time->w(), 800);
}

// "c" and "t" switch between the views and show the rows that go with each.
TEST(ViewerWindow, DisplayModeShowsAndHidesTheSliderRows) {
  struct Case {
    std::vector<std::uint32_t> sizes;
    bool area_in_3d;
    int view_h_2d, view_h_3d;
  } cases[] = {
      {{3}, false, 600, 620},
      {{2, 3, 4}, true, 600, 630},
  };
  for (const Case &c : cases) {
    CurveData data = groups_of(c.sizes);
    auto v = show_viewer(data);
    ASSERT_TRUE(v);
    Fl_Window *win = v->window.get();
    gui::press(win, 300, 300);
    gui::release(win, 300, 300);
    Fl_Widget *time_row = v->time_slider->parent();
    for (int round = 0; round < 2; ++round) {
      gui::key(win, round ? 't' : 'c', round ? "t" : "c");
      gui::pump();
      EXPECT_FALSE(v->widget->display_3d());
      EXPECT_TRUE(v->slider_area->visible());
      EXPECT_TRUE(time_row->visible());
      EXPECT_EQ(v->widget->h(), c.view_h_2d);
      gui::key(win, round ? 'c' : 't', round ? "c" : "t");
      gui::pump();
      EXPECT_TRUE(v->widget->display_3d());
      EXPECT_EQ(v->slider_area->visible() != 0, c.area_in_3d);
      EXPECT_EQ(time_row->visible() != 0, c.sizes.size() < 2);
      EXPECT_EQ(v->widget->h(), c.view_h_3d);
    }
  }
}

}  // namespace
