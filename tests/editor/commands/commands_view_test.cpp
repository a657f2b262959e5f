// The View menu's commands and the zoom slider through the real menu bar: zoom steps and their limits,
// the point at the window's centre kept, per-tab toggles under a shared check, the editor-wide
// toggles, the engine choice and the GUI background.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Value_Slider.H>

#include <cstdint>
#include <functional>
#include <string>

#include "commands_support.h"
#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "network_files.h"

namespace {

using commands::pick;

// Each case sets the zoom, then picks one item twice; the last case shows a step of 0.05 (1.0,
// 1.05, 1.1), and the slider shows the zoom times 100 once both picks are done.
TEST(ViewCommands, ZoomStepsStopAtTheirLimits) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  // The start zoom, the menu item picked, the zoom expected after the first and after the second
  // pick, and the slider's value after the second.
  const struct {
    float from;
    int position;
    float first, second;
    double slider;
  } cases[] = {
      // 2.05 is above 2.01: the second step in stays at 2.0.
      {1.95f, commands::kZoomIn, 2.0f, 2.0f, 200},
      // 0.05 is below 0.099: the second step out stays at 0.1.
      {0.15f, commands::kZoomOut, 0.1f, 0.1f, 10},
      {0.5f, commands::kZoomReset, 1.0f, 1.0f, 100},
      {1.0f, commands::kZoomIn, 1.05f, 1.1f, 110},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " " + menu_table[k.position].label());
    // The zoom is written straight into the canvas, so the slider is only compared after the picks
    // have run.
    c->zoom = k.from;
    pick(editor, k.position);
    EXPECT_NEAR(c->zoom, k.first, 1e-6);
    pick(editor, k.position);
    EXPECT_NEAR(c->zoom, k.second, 1e-6);
    EXPECT_EQ(r->zoom_slider->value(), k.slider);
  }
}

// After each pick, the network point under the window's centre must stay within one unit of where
// it started.
TEST(ViewCommands, ZoomKeepsThePointAtTheWindowsCentre) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("model.ssa", commands::kModel)});
  BioNetwork *c = editor.canvas();
  gui::pump();
  const float cx = static_cast<float>(c->w() / 2), cy = static_cast<float>(c->h() / 2);
  // The centre in network units is the centre in pixels divided by the zoom, less the offset; for
  // example, 400 pixels at zoom 2 with an offset of 50 gives 150.
  auto centre_x = [&] { return cx / c->zoom - c->network->x; };
  auto centre_y = [&] { return cy / c->zoom - c->network->y; };
  const float x0 = centre_x(), y0 = centre_y();
  // The reset is checked as well, so going back to zoom 1 keeps the centre too.
  for (int position : {commands::kZoomIn, commands::kZoomIn, commands::kZoomOut, commands::kZoomReset}) {
    pick(editor, position);
    EXPECT_NEAR(centre_x(), x0, 1.0f);
    EXPECT_NEAR(centre_y(), y0, 1.0f);
  }
}

// A slider value equal to the zoom times 100 changes nothing; a different one sets the zoom, and a
// later step moves the slider, here 1.5 out to 1.45, shown as 145.
TEST(ViewCommands, ZoomSliderZoomsOnlyWhenItsValueDiffers) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  gui::pump();
  Fl_Value_Slider *slider = r->zoom_slider;
  ASSERT_TRUE(slider->active());
  const float x = c->network->x, y = c->network->y;
  slider->value(100);
  // FLTK's value() does not run the callback, so it is called here as a user's move would call it.
  slider->do_callback();
  EXPECT_EQ(c->zoom, 1.0f);
  EXPECT_EQ(c->network->x, x);
  EXPECT_EQ(c->network->y, y);
  slider->value(150);
  slider->do_callback();
  EXPECT_EQ(c->zoom, 1.5f);
  pick(editor, commands::kZoomOut);
  EXPECT_EQ(slider->value(), 145);
}

// A toggle of the current tab only; the menu's check is shared by all tabs.
struct TabToggle {
  const char *name;
  int position;
  // A pointer to member lets one loop read the same flag on either canvas.
  std::uint8_t BioNetwork::*flag;
};
const TabToggle kTabToggles[] = {
    {"grid", kMenuShowGrid, &BioNetwork::show_grid},
    {"boundary", kMenuShowBoundary, &BioNetwork::show_boundary},
    {"SBML annotation", kMenuSbmlAnnotation, &BioNetwork::use_annotation},
    {"smart move", kMenuSmartMove, &BioNetwork::smart_move},
};

TEST(ViewCommands, PerTabTogglesLeaveTheOtherTabsAsTheyWere) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *first = editor.canvas();
  // The new tab is index 1 and becomes current, which is why editor.canvas() then returns a
  // different canvas.
  ASSERT_EQ(r->tab_bar->new_tab(nullptr), 1);
  BioNetwork *second = editor.canvas();
  ASSERT_NE(first, second);
  for (const TabToggle &t : kTabToggles) {
    SCOPED_TRACE(t.name);
    // Both tabs' flags are saved before the pick, so each toggle's effect is measured against its
    // own starting state.
    const std::uint8_t was_first = first->*t.flag, was_second = second->*t.flag;
    const int checked = menu_table[t.position].value();
    pick(editor, t.position);
    EXPECT_EQ(second->*t.flag, !was_second);
    EXPECT_EQ(first->*t.flag, was_first);
    EXPECT_NE(menu_table[t.position].value(), checked);
    // Back on the first tab the check is the shared one; a pick flips that tab's own flag.
    r->tab_bar->tab(0)->select();
    pick(editor, t.position);
    EXPECT_EQ(first->*t.flag, !was_first);
    EXPECT_EQ(second->*t.flag, !was_second);
    // The second tab is selected again, so every toggle in the table starts, like the first one,
    // on the second tab.
    r->tab_bar->tab(1)->select();
  }
}

TEST(ViewCommands, EditorWideTogglesFollowTheirItems) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  const struct {
    const char *name;
    int position;
    // A std::function holds both kinds of reader: lambdas that capture r and lambdas that read
    // globals.
    std::function<int()> flag;
  } toggles[] = {
      {"dark mode", kMenuDarkMode, [] { return int{dark_mode}; }},
      {"mouse help", kMenuShowMouseHelp, [r] { return int{r->mouse_help_flag}; }},
      {"kinetics", kMenuShowKinetics, [] { return int{show_kinetics}; }},
      {"stoichiometry", kMenuShowStoichiometry, [] { return int{show_stoichiometry}; }},
      {"default yes", kMenuDefaultYes, [r] { return int{r->default_yes}; }},
      {"smart dialog", kMenuSmartDialog, [r] { return int{r->smart_dialog}; }},
  };
  for (const auto &t : toggles) {
    SCOPED_TRACE(t.name);
    const int was = t.flag();
    // Before the pick, the item's check must already match the flag.
    EXPECT_EQ(menu_table[t.position].value() != 0, was != 0);
    pick(editor, t.position);
    EXPECT_EQ(t.flag(), !was);
    EXPECT_EQ(menu_table[t.position].value() != 0, !was);
    // The second pick restores the flag, so each toggle leaves the state as it was for the next
    // one.
    pick(editor, t.position);
    EXPECT_EQ(t.flag(), was);
  }
  // The panel goes with its flag.
  pick(editor, kMenuShowMouseHelp);
  EXPECT_EQ(r->mouse_help->visible() != 0, r->mouse_help_flag != 0);
  pick(editor, kMenuShowMouseHelp);
  EXPECT_EQ(r->mouse_help->visible() != 0, r->mouse_help_flag != 0);
}

// Picking one item of the pair sets its flag to 1, and clears both the other flag and the other
// item's check.
TEST(ViewCommands, EngineRadioPairSetsBothFlags) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  pick(editor, commands::kDeterministic);
  EXPECT_EQ(r->deterministic, 1);
  EXPECT_EQ(r->stochastic, 0);
  EXPECT_FALSE(menu_table[commands::kStochastic].value());
  pick(editor, commands::kStochastic);
  EXPECT_EQ(r->stochastic, 1);
  EXPECT_EQ(r->deterministic, 0);
  EXPECT_FALSE(menu_table[commands::kDeterministic].value());
}

// The colour chooser's answer: a step that sets its colour and presses one of its buttons.
gui::ModalScript::Step choose(double red, double green, double blue, const char *button) {
  // The step looks through the modal window's direct children for the chooser and fails the test
  // if there is none; it sets a colour with each part from 0 to 1, then presses the named button.
  return [=](Fl_Window *w) {
    Fl_Color_Chooser *chooser = nullptr;
    for (int i = 0; i < w->children() && !chooser; ++i)
      chooser = dynamic_cast<Fl_Color_Chooser *>(w->child(i));
    ASSERT_NE(chooser, nullptr);
    chooser->rgb(red, green, blue);
    gui::ModalScript::press(button)(w);
  };
}

TEST(ViewCommands, GuiBackgroundFromTheColourChooser) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  const std::uint32_t before = r->background;
  unsigned char red, green, blue;
  Fl::get_color(FL_BACKGROUND_COLOR, red, green, blue);
  // The toolkit's background is kept here because the OK case changes FL_BACKGROUND_COLOR; it is
  // put back at the end so later tests see the original.
  const unsigned char kept[3] = {red, green, blue};
  {
    gui::ModalScript answer({choose(1.0, 0.0, 0.0, "Cancel")});
    pick(editor, commands::kGuiBackground);
    // A count of one means the command opened exactly one modal window.
    EXPECT_EQ(answer.handled(), 1);
  }
  EXPECT_EQ(r->background, before);
  {
    // Each byte divided by 255 comes back as that same byte, so 0x20, 0x40 and 0x60 are stored
    // packed as 0x204060.
    gui::ModalScript answer({choose(0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0, "OK")});
    pick(editor, commands::kGuiBackground);
    EXPECT_EQ(answer.handled(), 1);
  }
  EXPECT_EQ(r->background, 0x204060u);
  Fl::get_color(FL_BACKGROUND_COLOR, red, green, blue);
  EXPECT_EQ(red, 0x20);
  EXPECT_EQ(green, 0x40);
  EXPECT_EQ(blue, 0x60);
  Fl::background(kept[0], kept[1], kept[2]);
}

}  // namespace
