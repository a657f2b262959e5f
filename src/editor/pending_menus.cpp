// Temporary stand-ins for what the menu commands call and another part of the editor is building now
// (the manual commands, whose menu items stay inactive). Each goes when the real one is merged.
#include <FL/Fl_Widget.H>

#include "editor/menu_callbacks.h"

// Not built yet: their menu items stay inactive.
void save_user_manual_cb(Fl_Widget *, void *) {}
void pop_help_box_cb(Fl_Widget *, void *) {}
