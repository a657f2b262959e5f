// The Edit menu's commands on the current canvas, except the reactant search.
#include <FL/Fl.H>

#include <string>

#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/shell/tab_button.h"

namespace {
constexpr int kDeleteCode = 127;

// Undo and redo give a network back under the name of the file it came from: the tab follows.
void label_tab(BioNetwork *c, const std::string &name_before) {
  MainWindow *r = c->owner_window;
  if (c->document().file_name() == name_before || !r || !r->current_tab || r->current_tab->canvas != c) return;
  const std::size_t slash = c->document().file_name().rfind('/');
  const std::string label = c->document().file_name().empty() ? std::string("new tab") : c->document().file_name().substr(slash + 1);
  r->current_tab->set_label(label.c_str());
  r->current_tab->redraw();
}
}  // namespace

void undo_command_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) {
    const std::string name = c->document().file_name();
    c->undo();
    label_tab(c, name);
    c->redraw();
  }
}

void redo_command_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) {
    const std::string name = c->document().file_name();
    c->redo();
    label_tab(c, name);
    c->redraw();
  }
}

void select_all_nodes_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->select_all();
}

// The Delete key's deletion; the clipboard is not touched.
void cut_selection_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->keyboard_command(kDeleteCode, 0, 0);
}

void copy_selection_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  const std::string text = c->copy_selection();
  Fl::copy(text.c_str(), static_cast<int>(text.size()), 1, Fl::clipboard_plain_text);
}

// The canvas takes the clipboard's text as a paste event.
void paste_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) Fl::paste(*c, 1, Fl::clipboard_plain_text);
}

void duplicate_selection_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->duplicate_selection();
}

void align_nodes_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->align_nodes();
}

void share_clones_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->share_clones();
}

void color_reactants_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->colour_reactants(0xFFC77500u, 0xFFA5FF00u, 3);
}

void fog_selection_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->fog_selection(1);
}

void unfog_selection_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->fog_selection(0);
}
