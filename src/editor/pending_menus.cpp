// Temporary stand-ins for what the menu commands call and other parts of the editor are building now
// (the canvas's keyboard commands and element commands; the manual commands, whose menu items stay
// inactive). Each does only what it says; each goes when the real one
// is merged.
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <vector>

#include "document/graph_base.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/bio_network.h"
#include "editor/command_tables.h"
#include "editor/menu_callbacks.h"

// Not built yet: their menu items stay inactive.
void save_user_manual_cb(Fl_Widget *, void *) {}
void pop_help_box_cb(Fl_Widget *, void *) {}

namespace {
void report_selection(BioNetwork *c) {
  if (c->selection_callback && c->selection_count() != c->reported_selection_count) {
    c->reported_selection_count = c->selection_count();
    c->selection_callback(c, c->reported_selection_count);
  }
}

void note_change(BioNetwork *c) {
  c->modified = 1;
  if (c->modified_callback) c->modified_callback(c, 1);
  c->journal_snapshot();
  c->redraw();
}
}  // namespace

// Only the deletion keys, which the cut command sends.
int BioNetwork::keyboard_command(int key, int, int) {
  if (key != 127 && key != 0xFFFF && key != 0xFF08) return 0;
  delete_key();
  return 1;
}

bool BioNetwork::delete_key() {
  delete_selection();
  redraw();
  report_selection(this);
  return true;
}

void BioNetwork::delete_selection() {
  int removed = 0;
  for (Char *element : std::vector<Char *>(selection)) {
    if (!network->contains(element) || !element->is_selectable()) continue;
    if (hovered == element) hovered = nullptr;
    static_cast<GraphBase *>(element)->remove();
    ++removed;
  }
  if (!removed) return;
  selection.clear();
  modified = 1;
  if (modified_callback) modified_callback(this, 1);
  journal_snapshot();
}

void BioNetwork::fog_selection(int fog) {
  if (selection.empty()) return;
  edit_mode = 0;
  bool changed_any = false;
  for (Char *element : selection) {
    const int k = element->kind();
    if (k != kind_node && k != kind_arque) continue;
    changed_any = changed_any || (element->foggy != 0) != (fog != 0);
    element->set_foggy(fog != 0);
  }
  if (changed_any) note_change(this);
}

void BioNetwork::colour_reactants(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both) {
  if (!network) return;
  network->color_by_role(consumed, produced, both);
  note_change(this);
}

void BioNetwork::align_nodes() {
  if (network && network->align_all()) note_change(this);
}

void BioNetwork::share_clones() {
  if (!network || !network->detect_clones()) return;
  network->draw(0, 0, false);
  note_change(this);
}
