#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_table.h"
#include "editor_fixture.h"
#include "harness.h"
#include "widgets/timers.h"

namespace {

TEST(Harness, CapturesPlainAndOpenGlWindows) {
  ASSERT_TRUE(gui::open_display());
  Fl_Double_Window win(200, 120, "harness");
  Fl_Box box(0, 0, 100, 120);
  box.box(FL_FLAT_BOX);
  box.color(FL_RED);
  BioNetwork canvas(100, 0, 100, 120);
  win.end();
  win.show();
  gui::pump();
  gui::Image shot = gui::capture(&win);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(shot.at(10, 10), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(shot.at(150, 60), (std::vector<int>{255, 255, 255}));  // the empty canvas clears to white
  gui::Image gl = gui::capture(&canvas);
  EXPECT_EQ(gl.w, 100);
  EXPECT_EQ(gl.at(50, 60), (std::vector<int>{255, 255, 255}));
  win.hide();
}

// Tests run side by side on one display: a window of another process lying over the captured one
// must not show in the capture.
TEST(Harness, CaptureIgnoresWindowsLyingOver) {
  ASSERT_TRUE(gui::open_display());
  Fl_Double_Window win(0, 0, 200, 120, "under");
  Fl_Box box(0, 0, 100, 120);
  box.box(FL_FLAT_BOX);
  box.color(FL_RED);
  BioNetwork canvas(100, 0, 100, 120);
  win.end();
  win.show();
  gui::wait_for_expose(&win);
  Fl_Double_Window over(0, 0, 200, 120, "over");
  over.color(FL_BLUE);
  over.end();
  over.show();
  gui::wait_for_expose(&over);
  gui::pump();
  gui::Image shot = gui::capture(&win);
  EXPECT_EQ(shot.at(10, 10), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(shot.at(150, 60), (std::vector<int>{255, 255, 255}));
  over.hide();
  win.hide();
}

TEST(Harness, ManualClockRunsTimeoutsInOrder) {
  set_manual_clock(true);
  static std::vector<int> ran;
  ran.clear();
  add_timeout(
      0.5, [](void *) { ran.push_back(1); }, nullptr);
  add_timeout(
      0.1,
      [](void *) {
        ran.push_back(2);
        repeat_timeout(
            0.1, [](void *) { ran.push_back(3); }, nullptr);
      },
      nullptr);
  gui::run_time(0.15);
  EXPECT_EQ(ran, (std::vector<int>{2}));
  gui::run_time(0.5);
  EXPECT_EQ(ran, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(clock_microseconds(), 650000);
  set_manual_clock(false);
}

// A session sets the editor's globals as a fresh program has them; afterwards the test finds them as
// it left them, whatever order the tests run in.
TEST(Harness, AnEditorSessionGivesTheGlobalsBack) {
  const test_support::FlagGuard kinetics(show_kinetics, 0), dark(dark_mode, 1);
  const test_support::FlagGuard state(emacs_state, 0);
  { gui::EditorSession editor; }
  EXPECT_EQ(show_kinetics, 0);
  EXPECT_EQ(dark_mode, 1);
  EXPECT_EQ(emacs_state, 0);
}

}  // namespace
