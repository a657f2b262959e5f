// What ties a canvas to the main window: its slot, the callbacks it calls into the window, and the
// preferences that belong to a canvas.
#pragma once

#include <cstdint>

class BioNetwork;
class Fl_Widget;
class Node;
struct MainWindow;

// Puts the canvas into the first free slot (which becomes the current slot), installs its
// callbacks and copies the canvas preferences into it. A canvas finding no free slot gets none.
void attach_canvas(BioNetwork *canvas, MainWindow *record);

// Window title: "Viridane" without a file name, else the name after its last '/' with "*" when
// modified.
void update_window_title(BioNetwork *canvas, int modified);
// Shows a refusal message verbatim in an alert box.
void alert_cb(BioNetwork *canvas, const char *text);
// "&Duplicate", "C&ut" and "&Copy" follow whether something is selected.
void selection_menu_state_cb(BioNetwork *canvas, int has_selection);
// Hands the twelve captions and the state code to the mouse-help panel.
void mouse_help_caption_cb(BioNetwork *canvas, const char **captions, int state);
// The colour chooser started from colour; the lowest palette index with the chosen RGB, else the RGB
// as 0xRRGGBB00; colour itself when cancelled.
std::uint32_t choose_colour(std::uint32_t colour);
// The colour value of an RGB (0xRRGGBB): the lowest palette index with that RGB, else 0xRRGGBB00.
std::uint32_t palette_colour(std::uint32_t rgb);

// Asks for the node's initial concentration: on the dialog line (any text), or in the pop-up form (a
// text that concentration_accepted takes).
void concentration_dialog_cb(BioNetwork *canvas, Node *node);
// Whether the concentration form takes a text: a number alone, or a number followed by a unit whose
// first letter is 'm' or 'u' or whose second letter is 'M' (mM, uM, nM...).
bool concentration_accepted(const char *text);

// The "+" button of the tab bar: a new empty tab.
void new_tab_cb(Fl_Widget *button, void *);
