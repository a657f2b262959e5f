#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <string>

#include "editor/shell/main_window.h"
#include "editor/shell/mouse_help.h"
#include "editor_fixture.h"
#include "harness.h"

namespace {

bool reddish(const std::vector<int> &p) { return p[0] > 180 && p[1] < 110 && p[2] < 110; }

// Red pixels in the band of one caption row (its prefix letters) of one button's column.
int red_in_row(const gui::Image &shot, const MouseHelp *panel, int button, int row) {
  fl_font(FL_HELVETICA_BOLD, 10);
  const int lh = fl_height(), d = fl_descent();
  const int bx = panel->x() + 126 + 15 * button, by = panel->y() + 50;
  const int cx = panel->caption_column_x[button] + bx, top = by - 28, b = top + lh - d;
  const int baselines[4] = {b - lh - 7, b - 3 - lh / 2, b + 1, b + lh - 2};
  int count = 0;
  for (int y = baselines[row] - lh + d + 1; y <= baselines[row]; ++y)
    for (int x = cx + 6; x < cx + 18; ++x) count += reddish(shot.at(x, y));
  return count;
}

TEST(MouseHelp, PicturesAndHighlightedRowFollowTheCodes) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  MouseHelp *panel = r->mouse_help;
  const int mx = panel->x() + 123, my = panel->y() + 50;
  const int kx = panel->x() + panel->w() - 58, ky = panel->y() + 40;
  struct Step {
    std::uint32_t code;
    std::uint32_t state;
    int pressed;  // 0 none, 1-3
    bool shift, ctrl;
    int row;  // highlighted modifier row
  };
  const Step steps[] = {
      {64, 0x40, 0, false, false, 0},  // the start: nothing pressed or held
      {32, 0x20, 2, false, false, 0},  // middle button pressed
      {1, 0x21, 2, true, false, 1},    // Shift held, the button stays
      {64, 0x41, 0, true, false, 1},   // released
      {3, 0x43, 0, true, true, 3},     // Ctrl as well
      {16, 0x13, 1, true, true, 3},    // left button
      {2, 0x12, 1, false, true, 2},    // Shift let go
      {48, 0x32, 3, false, true, 2},   // right button
      {0, 0x30, 3, false, false, 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.code);
    panel->set_captions(s.code, nullptr);
    EXPECT_EQ(panel->button_state, s.state);
    gui::Image shot = gui::capture(r->window);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(reddish(shot.at(mx + 8, my + 8)), s.pressed == 1);
    EXPECT_EQ(reddish(shot.at(mx + 18, my + 8)), s.pressed == 2);
    EXPECT_EQ(reddish(shot.at(mx + 40, my + 8)), s.pressed == 3);
    EXPECT_EQ(reddish(shot.at(kx + 5, ky + 5)), s.shift);
    EXPECT_EQ(reddish(shot.at(kx + 5, ky + 25)), s.ctrl);
    for (int button = 0; button < 3; ++button)
      for (int row = 0; row < 4; ++row)
        EXPECT_EQ(red_in_row(shot, panel, button, row) > 0, row == s.row)
            << "button " << button << " row " << row;
  }
}

TEST(MouseHelp, CaptionsAreShownAndRedrawnOnlyOnChange) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  MouseHelp *panel = r->mouse_help;
  static const char *const kNone = "";
  const char *captions[12];
  for (const char *&c : captions) c = kNone;
  captions[0] = "rubber band";     // button 1, no modifier
  captions[8] = "scroll network";  // button 3, no modifier
  panel->set_captions(0, captions);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(panel->captions[i], captions[i]);
  gui::Image shot = gui::capture(r->window);

  // Dark text right of the prefixes of the first row, in the first and third columns only.
  auto dark_in_caption = [&](int button) {
    fl_font(FL_HELVETICA_BOLD, 10);
    const int bx = panel->x() + 126 + 15 * button;
    const int cx = panel->caption_column_x[button] + bx;
    const int x0 = cx + 6 + static_cast<int>(fl_width("S: ") + 2);
    int count = 0;
    for (int y = panel->y(); y < panel->y() + 18; ++y)
      for (int x = x0; x < x0 + 60; ++x) count += shot.at(x, y)[0] < 80;
    return count;
  };
  EXPECT_GT(dark_in_caption(0), 20);
  EXPECT_EQ(dark_in_caption(1), 0);
  EXPECT_GT(dark_in_caption(2), 20);

  gui::pump();
  ASSERT_EQ(panel->damage(), 0);
  panel->set_captions(0, captions);  // the same code and the same twelve texts
  EXPECT_EQ(panel->damage(), 0);
  panel->set_captions(0, nullptr);
  EXPECT_EQ(panel->damage(), 0);
  const char *other[12];
  for (int i = 0; i < 12; ++i) other[i] = captions[i];
  other[5] = "show clones";
  panel->set_captions(0, other);
  EXPECT_NE(panel->damage(), 0);
  gui::pump();
  panel->set_captions(1, nullptr);  // a new code alone
  EXPECT_NE(panel->damage(), 0);
  panel->clear();
  for (const char *c : panel->captions) EXPECT_STREQ(c, " ");
}

}  // namespace
