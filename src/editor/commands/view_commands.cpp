// The View menu's commands and the zoom slider: zoom steps, the GUI background, and the display and
// behaviour toggles (some for the current tab only, some for the whole editor).
#include "editor/commands/view_commands.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Valuator.H>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/tool_bar.h"
#include "widgets/my_pack.h"

namespace {

constexpr float kZoomStep = 0.05f;

// The network point at the window's centre stays there.
void change_zoom(BioNetwork *c, float z) {
  set_zoom_slider(c, z);
  const int cx = c->w() / 2, cy = c->h() / 2;
  // keep_centre is given the same window centre under the old zoom and again once the new zoom is
  // set and a redraw asked for.
  c->keep_centre(cx, cy);
  c->zoom = z;
  c->redraw();
  c->keep_centre(cx, cy);
}

// Global flags keep their item's check in step, whether the menu or a key of the canvas ran the command.
void show_check(int position, bool on) {
  if (on)
    menu_table[position].set();
  else
    menu_table[position].clear();
}

}  // namespace

void zoom_in_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  const float z = c->zoom + kZoomStep;
  // From 1.95 the step gives 2.0, kept as at most 2.01; from 2.0 it would give 2.05 and is
  // refused.
  if (static_cast<double>(z) <= 2.01 && z != c->zoom) change_zoom(c, z);
  // Run even when the step was refused, so the slider always shows the zoom the canvas has.
  set_zoom_slider(c, c->zoom);
}

void zoom_out_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  const float z = c->zoom - kZoomStep;
  if (static_cast<double>(z) >= 0.099 && z != c->zoom) change_zoom(c, z);
  set_zoom_slider(c, c->zoom);
}

void reset_zoom_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  if (c->zoom != 1.0f) change_zoom(c, 1.0f);
  set_zoom_slider(c, c->zoom);
}

void zoom_slider_cb(Fl_Widget *slider, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c || !slider) return;
  // The slider's value is in percent: 150 becomes a zoom of 1.5. The slider is not set back here,
  // being the source.
  const auto z = static_cast<float>(static_cast<Fl_Valuator *>(slider)->value() / 100);
  if (z != c->zoom) change_zoom(c, z);
}

void gui_background_cb(Fl_Widget *, void *) {
  MainWindow *r = main_window;
  if (!r) return;
  // background holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  uchar red = (r->background >> 16) & 255, green = (r->background >> 8) & 255, blue = r->background & 255;
  if (!fl_color_chooser("Color Selection", red, green, blue, 2)) return;
  r->background = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
  Fl::background(red, green, blue);
  if (r->window) r->window->redraw();
}

void sbml_annotation_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->use_annotation = !c->use_annotation;
}

void dark_mode_cb(Fl_Widget *, void *data) {
  // dark_mode is global: only the current canvas is redrawn here, and the user manual remakes its
  // page for it when next shown or saved.
  dark_mode = !dark_mode;
  show_check(kMenuDarkMode, dark_mode);
  if (BioNetwork *c = canvas_of(data)) c->redraw();
}

void show_boundary_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) {
    c->show_boundary = !c->show_boundary;
    c->redraw();
  }
}

void show_mouse_help_cb(Fl_Widget *, void *) {
  MainWindow *r = main_window;
  if (!r) return;
  r->mouse_help_flag = !r->mouse_help_flag;
  show_check(kMenuShowMouseHelp, r->mouse_help_flag);
  // The flag and its check change even when there is no mouse-help widget to show or hide.
  if (!r->mouse_help) return;
  if (r->mouse_help_flag)
    r->mouse_help->show();
  else
    r->mouse_help->hide();
  if (r->top_pack) r->top_pack->redraw();
}

void show_kinetics_cb(Fl_Widget *, void *data) {
  // Read from the item's check rather than toggled, so the flag follows the state the menu left;
  // the layout is marked dirty to be redone with the new setting.
  show_kinetics = menu_table[kMenuShowKinetics].value() ? 1 : 0;
  if (BioNetwork *c = canvas_of(data)) {
    c->network->set_layout_dirty();
    c->redraw();
  }
}

void show_stoichiometry_cb(Fl_Widget *, void *data) {
  show_stoichiometry = menu_table[kMenuShowStoichiometry].value() ? 1 : 0;
  if (BioNetwork *c = canvas_of(data)) {
    c->network->set_layout_dirty();
    c->redraw();
  }
}

void default_to_yes_cb(Fl_Widget *, void *) {
  if (MainWindow *r = main_window) {
    r->default_yes = !r->default_yes;
    show_check(kMenuDefaultYes, r->default_yes);
  }
}

void show_grid_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) {
    c->show_grid = !c->show_grid;
    c->redraw();
  }
}

void smart_move_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->smart_move = !c->smart_move;
}

void smart_dialog_box_cb(Fl_Widget *, void *) {
  if (MainWindow *r = main_window) {
    // Read when a load fails in a tab: with it off, the failure is shown in a box as well as on
    // the status line.
    r->smart_dialog = !r->smart_dialog;
    show_check(kMenuSmartDialog, r->smart_dialog);
  }
}
