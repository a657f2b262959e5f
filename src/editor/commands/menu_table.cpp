/*
 * Holds the menu bar's item table and the callback array that the key dispatcher indexes, and
 * writes one of two shortcut sets into that table by item position. Each Shortcut pairs a table
 * position with a key code, and write_set stores the keys of every pair in its set into that item,
 * while items the set does not name keep what they already hold. The table's flags are copied into
 * initial_flags during static initialisation, and restore_menu_flags copies them back later. A
 * static object's constructor calls static_init_main_window before main, which writes the standard
 * set and fills the help table's names.
 */
#include "editor/commands/menu_table.h"

#include <FL/Enumerations.H>

#include <array>

#include "editor/commands/command_tables.h"
#include "editor/commands/menu_callbacks.h"

// A command whose callback is null here is not built yet: the start-up makes its item inactive.
Fl_Menu_Item menu_table[kMenuItemCount] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Load...", 0, load_file_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Open...", 0, open_file_cb, nullptr, 0, 0, 0, 0, 0},
    {"&ReOpen", 0, reopen_file_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Insert...", 0, insert_file_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Insert Picture", 0, insert_image_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Save", 0, save_file_cb, nullptr, 0, 0, 0, 0, 0},
    {"Save &as...", 0, save_as_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Sa&ve settings", 0, save_settings_cb, nullptr, 0, 0, 0, 0, 0},
    {"Save &User Manual", 0, save_user_manual_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"E&xport to PDF...", 0, export_to_pdf_cb, nullptr, 0, 0, 0, 0, 0},
    {"Export to S&VG...", 0, export_to_svg_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Quit", 0, quit_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Edit", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Undo", 0, undo_command_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Redo", 0, redo_command_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Find Reactant...", 0, search_reactant_cb, nullptr, 0, 0, 0, 0, 0},
    {"Select &all", 0, select_all_nodes_cb, nullptr, 0, 0, 0, 0, 0},
    {"C&ut", 0, cut_selection_cb, nullptr, FL_MENU_INACTIVE, 0, 0, 0, 0},
    {"&Copy", 0, copy_selection_cb, nullptr, FL_MENU_INACTIVE, 0, 0, 0, 0},
    {"&Paste", 0, paste_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Duplicate", 0, duplicate_selection_cb, nullptr, FL_MENU_DIVIDER | FL_MENU_INACTIVE, 0, 0, 0, 0},
    {"&Align nodes", 0, align_nodes_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Share clones", 0, share_clones_cb, nullptr, 0, 0, 0, 0, 0},
    {"C&olor reactants", 0, color_reactants_cb, nullptr, 0, 0, 0, 0, 0},
    {"F&og selection", 0, fog_selection_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Unfog selection", 0, unfog_selection_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&View", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"Zoom &in", 0, zoom_in_cb, nullptr, 0, 0, 0, 0, 0},
    {"Zoom &out", 0, zoom_out_cb, nullptr, 0, 0, 0, 0, 0},
    {"Zoom &reset", 0, reset_zoom_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Gui background", 0, gui_background_cb, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&SBML annotation", 0, sbml_annotation_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"&dark mode", 0, dark_mode_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Show &boundary", 0, show_boundary_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Show &mouse help   ", 0, show_mouse_help_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Show &kinetics   ", 0, show_kinetics_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Show &stoichiometry ", 0, show_stoichiometry_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Default yes", 0, default_to_yes_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Emacs keys", 0, emacs_keys_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Show &grid", 0, show_grid_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Smar&t move", 0, smart_move_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {"Smart &dialogbox", 0, smart_dialog_box_cb, nullptr, FL_MENU_TOGGLE, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Simulation", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Stochastic", 0, ssa_engine_cb, nullptr, FL_MENU_TOGGLE | FL_MENU_RADIO, 0, 0, 0, 0},
    {"&Deterministic", 0, deterministic_engine_cb, nullptr, FL_MENU_DIVIDER | FL_MENU_TOGGLE | FL_MENU_RADIO,
     0, 0, 0, 0},
    {"S&tart simulation  ", FL_Tab, start_simulation_cb, nullptr, 0, 0, 0, 0, 0},
    {"Set d&uration ...", 0, simulation_length_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Formula", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Reactions/gate...", 0, lorvex_set_depth_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Extract Gates...", 0, lorvex_extract_gates_cb, nullptr, 0, 0, 0, 0, 0},
    {"Enter &Formula...", 0, cardane_bool_to_network_translate_cb, nullptr, FL_MENU_INACTIVE, 0, 0, 0, 0},
    {"&Previous Implementation", 0, cardane_previous_implementation_cb, nullptr, FL_MENU_INACTIVE, 0, 0, 0, 0},
    {"&Next Implementation", 0, cardane_next_implementation_cb, nullptr, FL_MENU_INACTIVE, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&About Viridane", 0, about_cb, nullptr, 0, 0, 0, 0, 0},
    {"&Documentation", 0, pop_help_box_cb, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// In the dispatcher's order; null where the command is not built yet.
MenuCallback menu_callbacks[kMenuCallbackCount] = {
    load_file_cb,
    open_file_cb,
    reopen_file_cb,
    insert_file_cb,
    insert_image_cb,
    save_file_cb,
    save_as_cb,
    save_settings_cb,
    save_user_manual_cb,
    export_to_pdf_cb,
    export_to_svg_cb,
    quit_cb,
    undo_command_cb,
    redo_command_cb,
    search_reactant_cb,
    select_all_nodes_cb,
    cut_selection_cb,
    copy_selection_cb,
    paste_cb,
    duplicate_selection_cb,
    align_nodes_cb,
    share_clones_cb,
    color_reactants_cb,
    fog_selection_cb,
    unfog_selection_cb,
    zoom_in_cb,
    zoom_out_cb,
    reset_zoom_cb,
    sbml_annotation_cb,
    dark_mode_cb,
    show_boundary_cb,
    show_mouse_help_cb,
    show_kinetics_cb,
    show_stoichiometry_cb,
    default_to_yes_cb,
    show_grid_cb,
    smart_move_cb,
    smart_dialog_box_cb,
    ssa_engine_cb,
    deterministic_engine_cb,
    start_simulation_cb,
    simulation_length_cb,
    lorvex_set_depth_cb,
    lorvex_extract_gates_cb,
    cardane_bool_to_network_translate_cb,
    cardane_previous_implementation_cb,
    cardane_next_implementation_cb,
    about_cb,
    pop_help_box_cb,
    emacs_keys_cb,
    gui_background_cb,
};

namespace {
// Position is an index into menu_table, where 0 is "&File". Keys is an FLTK key code with modifier
// bits ORed in. For example, {1, FL_COMMAND | 'l'} puts Ctrl+L, or Command+L on macOS, on
// "&Load...".
struct Shortcut {
  int position;
  int keys;
};

// Positions follow the table's literal order, with the separators and submenu headers counted: 10
// is "E&xport to PDF...", 35 is "&dark mode", 49 is the start item and 50 is "Set d&uration ...".
// The start item's FL_Tab from the literal is listed again here because clear_shortcuts wipes it
// before a set is written.
constexpr Shortcut kStandardSet[] = {
    {1, FL_COMMAND | 'l'},
    {2, FL_COMMAND | 'o'},
    {3, FL_COMMAND | FL_SHIFT | 'o'},
    {4, FL_COMMAND | 'i'},
    {5, FL_COMMAND | FL_SHIFT | 'i'},
    {6, FL_COMMAND | 's'},
    {7, FL_COMMAND | FL_SHIFT | 's'},
    {10, FL_COMMAND | FL_SHIFT | 'p'},
    {11, FL_COMMAND | 'g'},
    {12, FL_COMMAND | 'q'},
    {15, FL_COMMAND | 'z'},
    {16, FL_COMMAND | 'y'},
    {17, FL_COMMAND | 'f'},
    {18, FL_COMMAND | 'a'},
    {19, FL_COMMAND | 'x'},
    {20, FL_COMMAND | 'c'},
    {21, FL_COMMAND | 'v'},
    {22, FL_COMMAND | FL_SHIFT | 'c'},
    {23, FL_COMMAND | 'j'},
    {24, FL_COMMAND | 'k'},
    {25, FL_COMMAND | 'r'},
    {30, FL_COMMAND | '+'},
    {31, FL_COMMAND | '-'},
    {32, FL_COMMAND | '0'},
    {33, FL_COMMAND | FL_SHIFT | 'b'},
    {35, FL_COMMAND | FL_SHIFT | 'd'},
    {49, FL_Tab},
    {50, FL_COMMAND | 'd'},
};

// This set names fewer items than the standard set, so after clear_shortcuts every other item has
// no shortcut. For example, Undo at 15 takes Ctrl+'-', Cut at 19 takes Ctrl+W and Paste at 21
// takes Ctrl+Y.
constexpr Shortcut kEmacsSet[] = {
    {15, FL_COMMAND | '-'}, {16, FL_COMMAND | '+'}, {17, FL_COMMAND | 's'},
    {18, FL_COMMAND | 'a'}, {19, FL_COMMAND | 'w'}, {21, FL_COMMAND | 'y'},
    {23, FL_COMMAND | 'j'}, {24, FL_COMMAND | 'c'}, {33, FL_COMMAND | FL_SHIFT | 'b'},
    {49, FL_Tab},           {50, FL_COMMAND | 'd'},
};

// The template on N lets a range-for walk either set as a sized array. Each position is used as an
// index directly, so every position must be below kMenuItemCount.
template <std::size_t N>
void write_set(const Shortcut (&set)[N]) {
  for (const Shortcut &s : set) menu_table[s.position].shortcut(s.keys);
}

// Reads the current flags field of each of the 64 items, in index order, into an array returned by
// value.
std::array<int, kMenuItemCount> flags_of_menu_table() {
  std::array<int, kMenuItemCount> flags{};
  for (int i = 0; i < kMenuItemCount; ++i) flags[i] = menu_table[i].flags;
  return flags;
}

// The items' flags as the table declares them, taken before anything toggles one.
const std::array<int, kMenuItemCount> initial_flags = flags_of_menu_table();

// static_init is defined after initial_flags in this file, so its constructor runs after the flags
// have been copied. Writing the shortcuts changes no flags, so the copy is unaffected either way.
struct StaticInit {
  StaticInit() { static_init_main_window(); }
} static_init;
}  // namespace

// Walks all 64 entries, submenu headers and terminators included. This also removes the FL_Tab
// that the literal gives the start item.
void clear_shortcuts() {
  for (Fl_Menu_Item &item : menu_table) item.shortcut(0);
}

void set_standard_shortcuts() { write_set(kStandardSet); }

void set_emacs_shortcuts() { write_set(kEmacsSet); }

// Clearing first matters because the two sets cover different positions. Without it, switching
// from the standard set to the Emacs set would leave Ctrl+L on "&Load...", since position 1 is not
// in the Emacs set.
void apply_shortcut_set(bool emacs) {
  clear_shortcuts();
  if (emacs)
    set_emacs_shortcuts();
  else
    set_standard_shortcuts();
}

// Puts back the flags the literal declares, so check marks, radio choices and activity changed
// while the program runs are undone. For example, "C&ut" and "&Copy" become FL_MENU_INACTIVE
// again.
void restore_menu_flags() {
  for (int i = 0; i < kMenuItemCount; ++i) menu_table[i].flags = initial_flags[i];
}

// Only the standard set is written here; the Emacs set reaches the table later, through
// apply_shortcut_set.
void static_init_main_window() {
  set_standard_shortcuts();
  fill_help_table_names();
}
