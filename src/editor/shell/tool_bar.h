// The tool bar of the main window: node and compartment buttons, the font, size and colour choices
// with the bold and italic toggles, the zoom and progress sliders, and the way the bar follows the
// style of the text under the cursor.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <cstdint>

class BioNetwork;
class Fl_Widget;
struct MainWindow;

constexpr int kFontMenuItems = 7;     // six faces and the end
constexpr int kSizeMenuItems = 33;    // 32 sizes and the end
constexpr int kColourMenuItems = 20;  // 19 colours and the end
constexpr int kCustomColourItem = 1;
extern Fl_Menu_Item font_menu[kFontMenuItems];
extern Fl_Menu_Item size_menu[kSizeMenuItems];
extern Fl_Menu_Item colour_menu[kColourMenuItems];

// Builds the buttons and choices of the tool-bar row into the current group (the row), in their
// order, and fills the record's fields for them. Fills the font size tables and the size menu first.
void build_tool_bar(MainWindow *record);
// Builds the zoom slider and the hidden progress slider into the current group.
void build_sliders(MainWindow *record);
// The three choices show the items that the "face", "size" and "colour" preferences name (their
// defaults when no item has that text); the "Custom" item gets its own text back.
void show_preferred_style(MainWindow *record);

// The canvas's style callback: the tool bar shows the style of the character under the cursor.
void sync_style_toolbar(BioNetwork *canvas, std::uint32_t font, std::uint32_t colour);
// Shows zoom x 100 on the zoom slider.
void set_zoom_slider(BioNetwork *canvas, float zoom);

// Tool-bar callbacks; the buttons' user data is the current-slot address, the menu items' their
// face code, size index or colour value.
void new_protein_cb(Fl_Widget *, void *);
void new_molecule_cb(Fl_Widget *, void *);
void new_gene_cb(Fl_Widget *, void *);
void new_receptor_cb(Fl_Widget *, void *);
void new_complex_cb(Fl_Widget *, void *);
void font_face_cb(Fl_Widget *, void *);
void font_size_cb(Fl_Widget *, void *);
void bold_cb(Fl_Widget *, void *);
void italic_cb(Fl_Widget *, void *);
void colour_menu_cb(Fl_Widget *, void *);
void pick_colour_cb(Fl_Widget *, void *);
void new_round_compartment_cb(Fl_Widget *, void *);
void new_oval_compartment_cb(Fl_Widget *, void *);
void new_reaction_cb(Fl_Widget *, void *);
void add_substrate_cb(Fl_Widget *, void *);
void add_product_cb(Fl_Widget *, void *);
