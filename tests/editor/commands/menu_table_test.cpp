#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

#include <cstring>
#include <string>

#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/preferences.h"
#include "editor_fixture.h"
#include "harness.h"

namespace {

constexpr int C = FL_COMMAND;
constexpr int S = FL_SHIFT;
constexpr int SUB = FL_SUBMENU;
constexpr int DIV = FL_MENU_DIVIDER;
constexpr int OFF = FL_MENU_INACTIVE;
constexpr int TOG = FL_MENU_TOGGLE;
constexpr int RAD = FL_MENU_RADIO;

struct MenuRow {
  const char *text;  // null: end of a menu
  int flags;
  MenuCallback callback;  // null also for commands whose callback is not built yet
  int standard;
  int emacs;
};

// The menu as the user sees it. A command row with a null callback is one not built yet: its item
// must be inactive until its callback is there.
const MenuRow kTable[kMenuItemCount] = {
    {"&File", SUB, nullptr, 0, 0},
    {"&Load...", 0, load_file_cb, C | 'l', 0},
    {"&Open...", 0, open_file_cb, C | 'o', 0},
    {"&ReOpen", 0, reopen_file_cb, C | S | 'o', 0},
    {"&Insert...", 0, insert_file_cb, C | 'i', 0},
    {"&Insert Picture", 0, insert_image_cb, C | S | 'i', 0},
    {"&Save", 0, save_file_cb, C | 's', 0},
    {"Save &as...", DIV, save_as_cb, C | S | 's', 0},
    {"Sa&ve settings", 0, save_settings_cb, 0, 0},
    {"Save &User Manual", DIV, save_user_manual_cb, 0, 0},
    {"E&xport to PDF...", 0, export_to_pdf_cb, C | S | 'p', 0},
    {"Export to S&VG...", 0, export_to_svg_cb, C | 'g', 0},
    {"&Quit", 0, quit_cb, C | 'q', 0},
    {nullptr, 0, nullptr, 0, 0},
    {"&Edit", SUB, nullptr, 0, 0},
    {"&Undo", 0, undo_command_cb, C | 'z', C | '-'},
    {"&Redo", DIV, redo_command_cb, C | 'y', C | '+'},
    {"&Find Reactant...", 0, search_reactant_cb, C | 'f', C | 's'},
    {"Select &all", 0, select_all_nodes_cb, C | 'a', C | 'a'},
    {"C&ut", OFF, cut_selection_cb, C | 'x', C | 'w'},
    {"&Copy", OFF, copy_selection_cb, C | 'c', 0},
    {"&Paste", 0, paste_cb, C | 'v', C | 'y'},
    {"&Duplicate", DIV | OFF, duplicate_selection_cb, C | S | 'c', 0},
    {"&Align nodes", 0, align_nodes_cb, C | 'j', C | 'j'},
    {"&Share clones", 0, share_clones_cb, C | 'k', C | 'c'},
    {"C&olor reactants", 0, color_reactants_cb, C | 'r', 0},
    {"F&og selection", 0, fog_selection_cb, 0, 0},
    {"&Unfog selection", 0, unfog_selection_cb, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {"&View", SUB, nullptr, 0, 0},
    {"Zoom &in", 0, zoom_in_cb, C | '+', 0},
    {"Zoom &out", 0, zoom_out_cb, C | '-', 0},
    {"Zoom &reset", DIV, reset_zoom_cb, C | '0', 0},
    {"&Gui background", DIV, gui_background_cb, C | S | 'b', C | S | 'b'},
    {"&SBML annotation", TOG, sbml_annotation_cb, 0, 0},
    {"&dark mode", TOG, dark_mode_cb, C | S | 'd', 0},
    {"Show &boundary", TOG, show_boundary_cb, 0, 0},
    {"Show &mouse help   ", TOG, show_mouse_help_cb, 0, 0},
    {"Show &kinetics   ", TOG, show_kinetics_cb, 0, 0},
    {"Show &stoichiometry ", TOG, show_stoichiometry_cb, 0, 0},
    {"Default yes", TOG, default_to_yes_cb, 0, 0},
    {"Emacs keys", TOG, emacs_keys_cb, 0, 0},
    {"Show &grid", TOG, show_grid_cb, 0, 0},
    {"Smar&t move", TOG, smart_move_cb, 0, 0},
    {"Smart &dialogbox", TOG, smart_dialog_box_cb, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {"&Simulation", SUB, nullptr, 0, 0},
    {"&Stochastic", TOG | RAD, ssa_engine_cb, 0, 0},
    {"&Deterministic", DIV | TOG | RAD, deterministic_engine_cb, 0, 0},
    {"S&tart simulation  ", 0, start_simulation_cb, FL_Tab, FL_Tab},
    {"Set d&uration ...", 0, simulation_length_cb, C | 'd', C | 'd'},
    {nullptr, 0, nullptr, 0, 0},
    {"&Formula", SUB, nullptr, 0, 0},
    {"&Reactions/gate...", 0, lorvex_set_depth_cb, 0, 0},
    {"&Extract Gates...", 0, lorvex_extract_gates_cb, 0, 0},
    {"Enter &Formula...", OFF, cardane_bool_to_network_translate_cb, 0, 0},
    {"&Previous Implementation", OFF, cardane_previous_implementation_cb, 0, 0},
    {"&Next Implementation", OFF, cardane_next_implementation_cb, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {"&Help", SUB, nullptr, 0, 0},
    {"&About Viridane", 0, about_cb, 0, 0},
    {"&Documentation", 0, pop_help_box_cb, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};

// The callbacks the Emacs dispatcher reaches by index, by their menu position (gui_background last).
const int kDispatchOrder[kMenuCallbackCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30,
    31, 32, 34, 35, 36, 37, 38, 39, 40, 42, 43, 44, 47, 48, 49, 50, 53, 54, 55, 56, 57, 60, 61, 41, 33};

TEST(MenuTable, ItemsFlagsCallbacksAndBothShortcutSets) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  const int kCheckAndActivity = FL_MENU_VALUE | FL_MENU_INACTIVE;
  for (int i = 0; i < kMenuItemCount; ++i) {
    const MenuRow &row = kTable[i];
    const Fl_Menu_Item &item = menu_table[i];
    SCOPED_TRACE(row.text ? row.text : "(end)");
    if (!row.text) {
      EXPECT_EQ(item.label(), nullptr);
      continue;
    }
    EXPECT_STREQ(item.label(), row.text);
    EXPECT_EQ(item.callback(), row.callback);
    const bool command = !(row.flags & SUB);
    const int expected_flags = row.flags | (command && !row.callback ? OFF : 0);
    EXPECT_EQ(item.flags & ~kCheckAndActivity, expected_flags & ~kCheckAndActivity);
    EXPECT_EQ(item.flags & FL_MENU_INACTIVE, expected_flags & FL_MENU_INACTIVE);
    EXPECT_EQ(item.shortcut(), row.standard);
    if (command) {
      EXPECT_EQ(item.user_data(), i == kMenuDocumentation ? nullptr : static_cast<void *>(&r->current_slot));
    }
  }

  // Every dispatcher entry is its menu item's callback.
  for (int i = 0; i < kMenuCallbackCount; ++i)
    EXPECT_EQ(menu_callbacks[i], menu_table[kDispatchOrder[i]].callback()) << "dispatcher index " << i;

  // "Emacs keys" switches to the Emacs column: every other shortcut is gone.
  menu_table[kMenuEmacsKeys].setonly();  // the menu bar checks a toggle before calling its callback
  menu_table[kMenuEmacsKeys].do_callback(nullptr);
  EXPECT_EQ(r->emacs_keys, 1);
  EXPECT_EQ(emacs_state, 1);
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (kTable[i].text) {
      EXPECT_EQ(menu_table[i].shortcut(), kTable[i].emacs) << kTable[i].text;
    }
  }
  menu_table[kMenuEmacsKeys].do_callback(nullptr);
  EXPECT_EQ(r->emacs_keys, 0);
  EXPECT_EQ(emacs_state, 0);
  for (int i = 0; i < kMenuItemCount; ++i) {
    if (kTable[i].text) {
      EXPECT_EQ(menu_table[i].shortcut(), kTable[i].standard) << kTable[i].text;
    }
  }
}

// The item that holds the shortcut (active or not: most commands are not built yet).
const Fl_Menu_Item *holder_of(int keys) {
  for (const Fl_Menu_Item &item : menu_table)
    if (item.label() && item.shortcut() == keys) return &item;
  return nullptr;
}

TEST(MenuTable, EmacsKeysMoveCtrlSWAndF) {
  gui::EditorSession editor;
  struct Case {
    int key;
    const char *standard;
    const char *emacs;
  };
  const Case cases[] = {
      {'s', "&Save", "&Find Reactant..."},
      {'w', nullptr, "C&ut"},
      {'f', "&Find Reactant...", nullptr},
      {'y', "&Redo", "&Paste"},
  };
  auto label = [](const Fl_Menu_Item *m) { return std::string(m ? m->label() : "(none)"); };
  for (const Case &c : cases)
    EXPECT_EQ(label(holder_of(FL_COMMAND | c.key)), c.standard ? c.standard : "(none)");
  emacs_keys_cb(nullptr, nullptr);
  for (const Case &c : cases) EXPECT_EQ(label(holder_of(FL_COMMAND | c.key)), c.emacs ? c.emacs : "(none)");
  emacs_keys_cb(nullptr, nullptr);
  for (const Case &c : cases)
    EXPECT_EQ(label(holder_of(FL_COMMAND | c.key)), c.standard ? c.standard : "(none)");
}

TEST(MenuTable, PreferencesCheckTheViewItemsAtStart) {
  // Every flag the other way round from its default.
  const std::string prefs =
      "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"x\" lastupdate=\"1\">\n"
      "<pref boundary=\"false\">\n<pref kinetics=\"false\">\n<pref mousehelp=\"false\">\n"
      "<pref grid=\"true\">\n<pref smart_move=\"false\">\n<pref simulation=\"ODE\">\n"
      "<pref stoichiometry=\"true\">\n<pref smart_dialog=\"true\">\n<pref use_annotation=\"false\">\n"
      "<pref dark_mode=\"true\">\n<pref default_yes=\"true\">\n<pref emacs_keys=\"true\">\n"
      "</plexaprefs>\n";
  gui::EditorSession editor({}, prefs);
  MainWindow *r = editor.record();
  struct Check {
    int position;
    bool on;
  };
  const Check checks[] = {
      {kMenuSbmlAnnotation, false}, {kMenuDarkMode, true},      {kMenuShowBoundary, false},
      {kMenuShowMouseHelp, false},  {kMenuShowKinetics, false}, {kMenuShowStoichiometry, true},
      {kMenuDefaultYes, true},      {kMenuEmacsKeys, true},     {kMenuShowGrid, true},
      {kMenuSmartMove, false},      {kMenuSmartDialog, true},   {kMenuStochastic, false},
      {kMenuDeterministic, true},
  };
  for (const Check &c : checks)
    EXPECT_EQ(menu_table[c.position].value() != 0, c.on) << menu_table[c.position].label();
  EXPECT_EQ(r->deterministic, 1);
  EXPECT_EQ(r->stochastic, 0);
  EXPECT_EQ(r->emacs_keys, 1);
  EXPECT_EQ(r->smart_dialog, 1);
  EXPECT_EQ(r->default_yes, 1);
  EXPECT_EQ(r->mouse_help_flag, 0);
  EXPECT_FALSE(r->mouse_help->visible());
  EXPECT_EQ(menu_table[kMenuFindReactant].shortcut(), FL_COMMAND | 's');
}

}  // namespace
