/*
 * Starts a full editor session and checks its main window against fixed numbers, a reviewed
 * picture and one key. The layout test walks the nested packs from the window down to each
 * tool-bar button and the first tab. It compares pixel boxes, tooltips, images, user data and the
 * initial choice and slider values. The picture test compares a capture of the window with a
 * stored PNG, leaving out the canvas and the status line. The last test sends Escape and expects
 * the window to stay open.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <string>

#include "editor/canvas/bio_network.h"
#include "editor/dialogs/file_list.h"
#include "editor/shell/main_window.h"
#include "editor/shell/mouse_help.h"
#include "editor/dialogs/query.h"
#include "editor/shell/status_line.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "harness.h"
#include "widgets/my_pack.h"

namespace {

using gui::Box;
using gui::box_of;

TEST(MainWindow, EveryWidgetInItsPlace) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->window->shown());
  EXPECT_STREQ(r->window->label(), "Viridane");
  EXPECT_STREQ(r->window->xclass(), "Plexa");

  // The packs: the window split from top to bottom with 5 pixels between rows.
  EXPECT_EQ(box_of(r->window), (Box{r->window->x(), r->window->y(), 1031, 680}));
  EXPECT_EQ(box_of(r->outer_pack), (Box{0, 0, 1031, 680}));
  EXPECT_EQ(r->outer_pack->spacing(), 5);
  // Rows follow one another with the pack's 5-pixel spacing. The top pack ends at 76, so the tab
  // bar starts at 81. The bar ends at 99, so the canvas pack starts at 104 and runs to 655, and
  // the status line fills 660 to 680. The dialog line and file list take no room while they are
  // hidden.
  EXPECT_EQ(box_of(r->top_pack), (Box{0, 0, 1031, 76}));
  EXPECT_EQ(box_of(r->tab_bar).y, 81);
  EXPECT_EQ(box_of(r->tab_bar).h, 18);
  EXPECT_EQ(box_of(r->canvas_pack), (Box{0, 104, 1031, 551}));
  EXPECT_EQ(box_of(r->current()), (Box{0, 104, 1031, 551}));
  EXPECT_EQ(box_of(r->status_box), (Box{0, 660, 1031, 20}));
  // "Status Line" until the first canvas of the run reports its OpenGL set-up there.
  const std::string status = r->status_box->label();
  EXPECT_TRUE(status == "Status Line" || status == "standard antialiasing") << status;

  // The top row: the menu and tool-bar column, then the mouse-help panel.
  Fl_Widget *column = r->top_pack->child(0);
  // Only the column stretches in the top row, so the mouse-help panel keeps its 401 pixels: 630 +
  // 401 = 1031.
  EXPECT_EQ(r->top_pack->resizable(), column);
  // The column is 72 high: menu 30, tool bar 25 and zoom slider 17. The hidden progress slider
  // adds nothing.
  EXPECT_EQ(box_of(column), (Box{0, 0, 630, 72}));
  auto *column_group = column->as_group();
  ASSERT_EQ(column_group->children(), 4);
  EXPECT_NE(dynamic_cast<Fl_Menu_Bar *>(column_group->child(0)), nullptr);
  EXPECT_EQ(box_of(column_group->child(0)), (Box{0, 0, 630, 30}));
  EXPECT_EQ(box_of(column_group->child(1)), (Box{0, 30, 630, 25}));
  EXPECT_EQ(column_group->child(2), r->zoom_slider);
  EXPECT_EQ(box_of(r->zoom_slider), (Box{0, 55, 630, 17}));
  EXPECT_EQ(column_group->child(3), r->progress_slider);
  EXPECT_FALSE(r->progress_slider->visible());
  EXPECT_EQ(box_of(r->mouse_help), (Box{630, 0, 401, 76}));
  EXPECT_TRUE(r->mouse_help->visible());

  // The tool bar, left to right: widths, tooltips and pictures.
  struct ToolRow {
    int x, w;
    const char *tooltip;
    const char *label;
  };
  // Each button starts where the one before it ends, so the 180-wide font face at 125 puts the
  // font size at 305.
  const ToolRow tools[] = {
      {0, 25, "new protein", nullptr},
      {25, 25, "new molecule", nullptr},
      {50, 25, "new gene", nullptr},
      {75, 25, "new membrane receptor", nullptr},
      {100, 25, "new complex", nullptr},
      {125, 180, "Font face", nullptr},
      {305, 50, "Font size", nullptr},
      {355, 25, "Bold", nullptr},
      {380, 25, "Italic", nullptr},
      {405, 100, "Colour", nullptr},
      {505, 25, "new round compartment", nullptr},
      {530, 25, "new oval compartment", nullptr},
      {555, 25, "new reaction", nullptr},
      {580, 25, "add substrate", "s"},
      {605, 25, "add product", "p"},
  };
  auto *row = column_group->child(1)->as_group();
  ASSERT_EQ(row->children(), 15);
  for (int i = 0; i < 15; ++i) {
    Fl_Widget *w = row->child(i);
    SCOPED_TRACE(tools[i].tooltip);
    EXPECT_EQ(box_of(w), (Box{tools[i].x, 30, tools[i].w, 25}));
    EXPECT_STREQ(w->tooltip(), tools[i].tooltip);
    if (tools[i].label) {
      EXPECT_STREQ(w->label(), tools[i].label);
    }
    // The three choices carry no picture, so only the buttons must have an image, a callback and
    // the current slot as user data.
    if (!dynamic_cast<Fl_Choice *>(w)) {
      EXPECT_NE(w->image(), nullptr);
      EXPECT_EQ(w->callback() == nullptr, false);
      EXPECT_EQ(w->user_data(), &r->current_slot);
    }
  }
  EXPECT_EQ(row->child(5), r->face_choice);
  EXPECT_EQ(row->child(6), r->size_choice);
  EXPECT_EQ(row->child(7), r->bold_button);
  EXPECT_EQ(row->child(8), r->italic_button);
  EXPECT_EQ(row->child(9), r->colour_choice);
  EXPECT_STREQ(r->face_choice->text(), "Arial");
  EXPECT_STREQ(r->size_choice->text(), "14");
  EXPECT_STREQ(r->colour_choice->text(), "Black");
  EXPECT_EQ(r->zoom_slider->value(), 100);
  EXPECT_EQ(r->zoom_slider->minimum(), 10);
  EXPECT_EQ(r->zoom_slider->maximum(), 200);

  // The tab bar: one selected tab "new tab", then the "+" button.
  ASSERT_EQ(r->tab_bar->children(), 2);
  auto *first = static_cast<TabBtn *>(r->tab_bar->child(0));
  EXPECT_EQ(first, r->current_tab);
  EXPECT_EQ(first->selected, 1);
  EXPECT_EQ(first->canvas, r->current());
  EXPECT_STREQ(first->label_button->label(), "new tab");
  // fl_width measures in the current font, so the label's font at size 14 must be set first.
  fl_font(first->label_button->labelfont(), 14);
  const int label_w = static_cast<int>(fl_width("new tab")) + 6;
  EXPECT_EQ(box_of(first->label_button), (Box{0, 81, label_w, 18}));
  // The close button overlaps the label by one pixel, making the tab label_w + 21 wide. If the
  // text measured 44, then label_w would be 50, the close button would sit at 49 and the tab would
  // be 71 wide.
  EXPECT_EQ(box_of(first->close_button), (Box{label_w - 1, 81, 22, 18}));
  EXPECT_EQ(box_of(first), (Box{0, 81, label_w + 21, 18}));
  EXPECT_EQ(r->tab_bar->child(1), r->plus_button);
  // The "+" button starts two pixels inside the tab's right edge.
  EXPECT_EQ(box_of(r->plus_button), (Box{label_w + 19, 81, 22, 18}));
  // The keyboard dialog line and its directory list wait hidden between the tab bar and the canvases.
  ASSERT_EQ(r->outer_pack->children(), 6);
  EXPECT_EQ(r->outer_pack->child(2), r->dialog_line);
  EXPECT_FALSE(r->dialog_line->visible());
  EXPECT_EQ(r->dialog_line->w(), 1031);
  EXPECT_EQ(r->dialog_line->h(), 25);
  EXPECT_EQ(r->outer_pack->child(3), r->dialog_line->file_list);
  EXPECT_FALSE(r->dialog_line->file_list->visible());
  EXPECT_EQ(r->dialog_line->file_list->w(), 1031);
  EXPECT_EQ(r->dialog_line->file_list->h(), 350);
  EXPECT_EQ(r->dialog_line->file_list->query, r->dialog_line);
  EXPECT_EQ(r->dialog_line->user_data(), &r->current_slot);
  EXPECT_EQ(r->outer_pack->child(4), r->canvas_pack);
  EXPECT_EQ(r->outer_pack->child(5), r->status_box);
  // The resizable chain runs from the window through the outer pack and the canvas pack to the
  // current canvas, so extra height goes to the canvas.
  EXPECT_EQ(r->canvas_slots[0], r->current());
  EXPECT_EQ(r->current_slot, &r->canvas_slots[0]);
  EXPECT_EQ(r->canvas_pack->resizable(), r->current());
  EXPECT_EQ(r->outer_pack->resizable(), r->canvas_pack);
  EXPECT_EQ(r->window->resizable(), r->outer_pack);
}

// The started window against a reviewed picture of it. Left out: the canvas, whose drawing of an empty
// network is the canvas's own business, and the status line's text, which depends on what ran before
// in the process (the canvas reports its first OpenGL set-up there).
TEST(MainWindow, LooksAsReviewed) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  gui::Image shot = gui::capture(r->window);
  ASSERT_FALSE(shot.empty());
  const std::string golden = std::string(TEST_DATA_DIR) + "/main_window.png";
  // With this variable set, the golden file is rewritten from this shot before it is read back, so
  // the comparison then meets the shot itself.
  if (std::getenv("VIRIDANE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(shot.write_png(golden));
  }
  gui::Image reviewed = gui::read_png(golden);
  ASSERT_FALSE(reviewed.empty()) << golden;
  const BioNetwork *c = r->current();
  const Fl_Widget *s = r->status_box;
  // The canvas and status line vary between runs, so their areas are excluded from the count.
  const std::vector<gui::Area> excluded = {{c->x(), c->y(), c->w(), c->h()}, {s->x(), s->y(), s->w(), s->h()}};
  const long differing = gui::count_differences(shot, reviewed, 48, excluded);
  // Any difference saves the actual capture in the test temporary folder for inspection.
  if (differing != 0) shot.write_png(::testing::TempDir() + "main_window_actual.png");
  EXPECT_GE(differing, 0);
  // Up to 40 differing pixels are tolerated.
  EXPECT_LE(differing, 40) << "differing pixels; the window as drawn is in " << ::testing::TempDir();
}

TEST(MainWindow, EscapeDoesNotCloseTheWindow) {
  gui::EditorSession editor;
  Fl_Window *w = editor.window();
  // FLTK's default window callback closes a window on Escape; the window must still be shown once
  // the key has been pumped through.
  gui::key(w, FL_Escape, "\033");
  gui::pump();
  EXPECT_TRUE(w->shown());
  EXPECT_EQ(gui::EditorSession::exit_code(), -1);
}

}  // namespace
