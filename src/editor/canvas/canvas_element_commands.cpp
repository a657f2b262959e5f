// The element commands of the Edit menu: fog and unfog the selection, colour the reactants by role,
// align the nodes, share clones, and delete the selection. Each change is one journal snapshot.
#include <algorithm>
#include <vector>

#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"

void BioNetwork::changed_structure() {
  mark_modified();
  if (journal_snapshot()) redraw();
}

void BioNetwork::drop_fields_before_removal() {
  // The labels under the cursor or the pointer may go with the elements.
  if (current_field) current_field->frame = 0;
  current_field = nullptr;
  text_hover = 0;
  edited_line = nullptr;
  fuse_target = nullptr;
  fuse_highlight = nullptr;
}

void BioNetwork::drop_hovered_if_removed() {
  // contains compares pointers only, so it may be asked about an element that has just gone.
  if (hovered && !network->contains(hovered)) hovered = nullptr;
}

void BioNetwork::report_selection_count() {
  if (selection_count() == reported_selection_count) return;
  reported_selection_count = selection_count();
  if (selection_callback) selection_callback(this, reported_selection_count);
}

void BioNetwork::fog_selection(int fog) {
  if (selection.empty() || !network) return;
  edit_mode = 0;
  const std::uint8_t flag = fog ? 1 : 0;
  std::vector<Char *> targets;
  bool changes = false;
  for (Char *element : selection) {
    if (element->kind() != kind_node && element->kind() != kind_arque) continue;
    targets.push_back(element);
    if (element->foggy != flag) changes = true;
  }
  for (Char *element : targets) element->set_foggy(flag != 0);
  if (changes) changed_structure();
}

void BioNetwork::colour_reactants(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both) {
  if (!network) return;
  network->color_by_role(consumed, produced, both);
  changed_structure();
}

void BioNetwork::delete_selection() {
  if (!network) return;
  // Everything in the selection still exists here: decide what goes before anything does, since
  // removing a node takes its arcs along.
  std::vector<GraphBase *> doomed;
  std::vector<Char *> kept;
  for (Char *element : selection) {
    if (is_graph_element(element) && network->contains(element) && element->is_selectable())
      doomed.push_back(static_cast<GraphBase *>(element));
    else
      kept.push_back(element);
  }
  if (doomed.empty()) return;
  for (Char *element : kept) element->set_selected(false);
  drop_fields_before_removal();
  for (GraphBase *element : doomed)
    if (network->contains(element)) element->remove();
  selection.clear();
  drop_hovered_if_removed();
  network->set_layout_dirty();
  mark_modified();
  journal_snapshot();
}

void BioNetwork::align_nodes() {
  if (!network || !network->align_all()) return;
  changed_structure();
}

void BioNetwork::share_clones() {
  if (!network || !network->detect_clones()) return;
  network->set_layout_dirty();
  network->draw(0, 0, false);
  changed_structure();
}
