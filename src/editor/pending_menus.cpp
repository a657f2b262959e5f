// Temporary stand-ins for what the menu commands call and other parts of the editor are building now
// (the canvas's mouse actions, keyboard commands and element commands). Each does only what it says;
// each goes when the real one is merged.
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

// Action names, 33 entries; entry 0 is the empty name.
const char *const action_names[] = {"",
                                    "rubber band",
                                    "scroll network",
                                    "select reactant",
                                    "select reaction",
                                    "edit text",
                                    "add to selection",
                                    "move selection",
                                    "clear selection",
                                    "change species",
                                    "change arc type",
                                    "set node colour",
                                    "set arc colour",
                                    "add sub/prod",
                                    "add reaction",
                                    "align node",
                                    "swap main reactant",
                                    "set concentration",
                                    "show kinetics",
                                    "fuse node",
                                    "duplicate selection",
                                    "select comp.",
                                    "set comp. shape",
                                    "set comp. colour",
                                    "add a catalyser",
                                    "display molecule",
                                    "show clones",
                                    "hide clones",
                                    "move label",
                                    "change main prod.",
                                    "show stoichiometry",
                                    "detach reactant",
                                    "multiple conc"};

namespace {
// Calls the selection callback only when the count differs from the last one reported. The new
// count is stored before the call, so the callback already sees it; without a callback nothing is
// stored.
void report_selection(BioNetwork *c) {
  if (c->selection_callback && c->selection_count() != c->reported_selection_count) {
    c->reported_selection_count = c->selection_count();
    c->selection_callback(c, c->reported_selection_count);
  }
}

// Order matters: the modified flag is set and reported before the journal snapshot is taken, then
// the canvas is redrawn.
void note_change(BioNetwork *c) {
  c->modified = 1;
  if (c->modified_callback) c->modified_callback(c, 1);
  c->journal_snapshot();
  c->redraw();
}
}  // namespace

// Does nothing in edit mode 2 or without a network. The old selection is cleared first, so
// selected elements that are not nodes lose their mark; only nodes are selected afterwards.
void BioNetwork::select_all() {
  if (edit_mode == 2 || !network) return;
  for (Char *element : selection) element->set_selected(false);
  selection.clear();
  for (Node *node : network->nodes()) {
    node->set_selected(true);
    selection.push_back(node);
  }
  edit_mode = 1;
  report_selection(this);
  journal_selection();
  redraw();
}

// Only the selected nodes are passed on; when none are selected, nothing changes and no change is
// noted.
void BioNetwork::duplicate_selection() {
  std::vector<Node *> nodes;
  for (Char *element : selection)
    if (element->kind() == kind_node) nodes.push_back(static_cast<Node *>(element));
  if (nodes.empty()) return;
  network->duplicate_selection(nodes.data(), static_cast<int>(nodes.size()));
  for (Char *element : selection) element->set_selected(false);
  // The selection becomes the node list as it stands after the network's call, so any non-node
  // elements leave the selection.
  selection.assign(nodes.begin(), nodes.end());
  for (Char *element : selection) element->set_selected(true);
  report_selection(this);
  note_change(this);
}

// True only with exactly one selected element and an edited line of kind line; either out-pointer
// may be null and is then skipped.
bool BioNetwork::edited_label(Char **element, Line **line) {
  if (selection.size() != 1 || !edited_line || edited_line->kind() != kind_line) return false;
  if (element) *element = selection.front();
  if (line) *line = edited_line;
  return true;
}

// Only the deletion keys, which the cut command sends.
int BioNetwork::keyboard_command(int key, int, int) {
  // 127 is ASCII DEL, and 0xFFFF and 0xFF08 are FLTK's Delete and BackSpace codes; any other key
  // answers 0, not handled.
  if (key != 127 && key != 0xFFFF && key != 0xFF08) return 0;
  delete_key();
  return 1;
}

// Always answers true, and it redraws and reports the selection even when nothing was removed.
bool BioNetwork::delete_key() {
  delete_selection();
  redraw();
  report_selection(this);
  return true;
}

void BioNetwork::delete_selection() {
  int removed = 0;
  // Loops over a copy of the selection. Elements no longer in the network, or not selectable, are
  // skipped and not counted.
  for (Char *element : std::vector<Char *>(selection)) {
    if (!network->contains(element) || !element->is_selectable()) continue;
    if (hovered == element) hovered = nullptr;
    static_cast<GraphBase *>(element)->remove();
    ++removed;
  }
  // When nothing was removed, the selection and the modified flag stay as they were.
  if (!removed) return;
  selection.clear();
  modified = 1;
  if (modified_callback) modified_callback(this, 1);
  journal_snapshot();
}

// Edit mode becomes 0 whenever the selection is non-empty, even if no element changes.
void BioNetwork::fog_selection(int fog) {
  if (selection.empty()) return;
  edit_mode = 0;
  bool changed_any = false;
  for (Char *element : selection) {
    const int k = element->kind();
    if (k != kind_node && k != kind_arque) continue;
    // Compares truth values, so fog 3 on an element already foggy counts as no change. Once a
    // change is found, set_foggy still runs for the remaining elements.
    changed_any = changed_any || (element->foggy != 0) != (fog != 0);
    element->set_foggy(fog != 0);
  }
  if (changed_any) note_change(this);
}

void BioNetwork::colour_reactants(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both) {
  if (!network) return;
  // The change is always noted after recolouring, whether or not any colour actually differed.
  network->color_by_role(consumed, produced, both);
  note_change(this);
}

void BioNetwork::align_nodes() {
  // A change is noted only when align_all answers true.
  if (network && network->align_all()) note_change(this);
}

void BioNetwork::share_clones() {
  if (!network || !network->detect_clones()) return;
  // After clones are found, the network is drawn at offset 0,0 before the change is noted.
  network->draw(0, 0, false);
  note_change(this);
}
