// The callbacks of the menu bar. Each takes (widget, user data), the user data being the address of
// the main window's current-slot pointer (canvas_of in main_window.h reads the canvas through it).
// The canvas's Emacs-style key dispatcher calls them too, with no widget, through menu_callbacks.
// Each command's own file defines its callback; a command not built yet has none, and its menu item
// stays inactive.
#pragma once

class Fl_Widget;

// File
void load_file_cb(Fl_Widget *, void *);
void open_file_cb(Fl_Widget *, void *);
void reopen_file_cb(Fl_Widget *, void *);
void insert_file_cb(Fl_Widget *, void *);
void insert_image_cb(Fl_Widget *, void *);
void save_file_cb(Fl_Widget *, void *);
void save_as_cb(Fl_Widget *, void *);
void save_settings_cb(Fl_Widget *, void *);
void save_user_manual_cb(Fl_Widget *, void *);
void export_to_pdf_cb(Fl_Widget *, void *);
void export_to_svg_cb(Fl_Widget *, void *);
void quit_cb(Fl_Widget *, void *);
// Edit
void undo_command_cb(Fl_Widget *, void *);
void redo_command_cb(Fl_Widget *, void *);
void search_reactant_cb(Fl_Widget *, void *);
void select_all_nodes_cb(Fl_Widget *, void *);
void cut_selection_cb(Fl_Widget *, void *);
void copy_selection_cb(Fl_Widget *, void *);
void paste_cb(Fl_Widget *, void *);
void duplicate_selection_cb(Fl_Widget *, void *);
void align_nodes_cb(Fl_Widget *, void *);
void share_clones_cb(Fl_Widget *, void *);
void color_reactants_cb(Fl_Widget *, void *);
void fog_selection_cb(Fl_Widget *, void *);
void unfog_selection_cb(Fl_Widget *, void *);
// View
void zoom_in_cb(Fl_Widget *, void *);
void zoom_out_cb(Fl_Widget *, void *);
void reset_zoom_cb(Fl_Widget *, void *);
void gui_background_cb(Fl_Widget *, void *);
void sbml_annotation_cb(Fl_Widget *, void *);
void dark_mode_cb(Fl_Widget *, void *);
void show_boundary_cb(Fl_Widget *, void *);
void show_mouse_help_cb(Fl_Widget *, void *);
void show_kinetics_cb(Fl_Widget *, void *);
void show_stoichiometry_cb(Fl_Widget *, void *);
void default_to_yes_cb(Fl_Widget *, void *);
void emacs_keys_cb(Fl_Widget *, void *);
void show_grid_cb(Fl_Widget *, void *);
void smart_move_cb(Fl_Widget *, void *);
void smart_dialog_box_cb(Fl_Widget *, void *);
// Simulation
void ssa_engine_cb(Fl_Widget *, void *);
void deterministic_engine_cb(Fl_Widget *, void *);
void start_simulation_cb(Fl_Widget *, void *);
void simulation_length_cb(Fl_Widget *, void *);
// Formula
void lorvex_set_depth_cb(Fl_Widget *, void *);
void lorvex_extract_gates_cb(Fl_Widget *, void *);
void cardane_bool_to_network_translate_cb(Fl_Widget *, void *);
void cardane_previous_implementation_cb(Fl_Widget *, void *);
void cardane_next_implementation_cb(Fl_Widget *, void *);
// Help
void about_cb(Fl_Widget *, void *);
void pop_help_box_cb(Fl_Widget *, void *);
