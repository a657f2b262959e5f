// The mouse-action handlers: selecting, linking, detaching, duplicating and the other actions a press
// starts, with the link rules and their refusal messages.
#include <algorithm>
#include <string>
#include <vector>

#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_pointer.h"

namespace {

// The style reported to style_callback whenever the press leaves no label text selected.
constexpr std::uint32_t kDefaultFont = 67;
constexpr std::uint32_t kDefaultColour = 0;

// Nodes, arcs and compartments: the elements the selection may hold outside text editing.
bool is_graph(const Char *element) {
  const int k = element->kind();
  return k == kind_node || k == kind_arque || k == kind_compart;
}

bool is_protein(const Node &node) { return node_kind(node.type) == kNodeProtein; }

// Shows the message through alert_callback when one is set, otherwise on the status line.
void refuse(BioNetwork &canvas, const char *message) {
  if (canvas.alert_callback)
    canvas.alert_callback(&canvas, message);
  else
    status_message("%s", message);
}

// The end of every structural edit: the canvas is modified, the new state journalled (the snapshot
// records the flag, so it is set first) and shown. A journal that cannot be written rebuilds the
// network: element pointers held by the caller are stale afterwards.
void commit_snapshot(BioNetwork &canvas) {
  canvas.mark_modified();
  canvas.journal_snapshot();
  canvas.redraw();
}

// Marks the whole network's layout dirty and draws it at the origin without output, so that arc
// geometry is recomputed before the snapshot is taken.
void lay_out(BioNetwork &canvas) {
  canvas.network->set_layout_dirty();
  canvas.network->draw(0, 0, false);
}

// Clears each element's selected flag before emptying the list, so no element stays drawn as
// selected.
void unselect_all(BioNetwork &canvas) {
  for (Char *element : canvas.selection) element->set_selected(false);
  canvas.selection.clear();
}

// A selection about to hold graph elements holds no text cursor any more.
void leave_text(BioNetwork &canvas) {
  // Edit mode 2 is text editing; in any other mode the selection holds no characters to remove.
  if (canvas.edit_mode != 2) return;
  if (canvas.edited_line) canvas.edited_line->clear_selection();
  // Keeps graph elements in place and drops every other entry (the selected characters),
  // unselecting each as it goes.
  canvas.selection.erase(std::remove_if(canvas.selection.begin(), canvas.selection.end(),
                                        [](Char *element) {
                                          if (is_graph(element)) return false;
                                          element->set_selected(false);
                                          return true;
                                        }),
                         canvas.selection.end());
  canvas.edit_mode = 0;
}

// Drops the hover and every pointer into labels before an edit that may delete elements; the
// captions are recomputed where the pointer is.
void forget_hover(BioNetwork &canvas) {
  Network &net = *canvas.network;
  // The hovered element may already have left the network, so its flag is cleared only when the
  // network still holds it.
  if (canvas.hovered && net.contains(canvas.hovered)) canvas.hovered->hovered = 0;
  canvas.hovered = nullptr;
  if (canvas.current_field) canvas.current_field->frame = 0;
  canvas.current_field = nullptr;
  canvas.text_hover = 0;
}

void recompute_captions(BioNetwork &canvas, int wx, int wy) {
  if (!canvas.mouse_help_callback) return;
  forget_hover(canvas);
  canvas.pointer_motion(wx, wy);
}

// Which of an arc's four label slots hold text: show_kinetics fills only missing or empty ones.
unsigned filled_labels(Arque &arc) {
  // Bit 1 is the label, 2 the residue, 4 the source and 8 the destination stoichiometry. For
  // example, a label plus a destination stoichiometry gives 1 + 8 = 9.
  unsigned mask = 0, bit = 1;
  for (const CharPtr *slot : {&arc.label, &arc.residue, &arc.src_stoichiometry, &arc.dst_stoichiometry}) {
    const Char *label = slot->get();
    // A Line holding one character or fewer counts as empty.
    if (label && !(label->kind() == kind_line && static_cast<const Line *>(label)->count() <= 1)) mask |= bit;
    bit <<= 1;
  }
  return mask;
}

// One multiple-concentration species for the whole canvas, complexes included.
void clear_multi_conc(Network &net) {
  // Recurses into each node whose label is itself a network, so a species flagged inside a complex
  // is cleared too.
  net.clear_multi_conc();
  for (Node *node : net.nodes())
    if (node->label && node->label->kind() == kind_network)
      clear_multi_conc(static_cast<Network &>(*node->label));
}

void show_arc_labels(BioNetwork &canvas, Arque &arc, bool stoichiometry) {
  const unsigned before = filled_labels(arc);
  // When show_kinetics reports nothing done, or the mask is unchanged, there is no layout pass and
  // no record.
  if (!arc.show_kinetics(stoichiometry) || filled_labels(arc) == before) return;
  lay_out(canvas);
  commit_snapshot(canvas);
}

}  // namespace

// --- Selection ---

void BioNetwork::select_pointed(int wx, int wy, float, float, Char *pointed, int kind, Line *line_out,
                                Char *) {
  // The press position is kept in window pixels; the text branch below shifts press_x by the
  // character offset.
  press_x = static_cast<float>(wx);
  press_y = static_cast<float>(wy);
  // Both rubber-band corners are set to -32000.
  rubber_band[0] = rubber_band[1] = -32000;
  const bool was_empty = selection.empty();
  if (!was_empty) {
    // A press that keeps the selection lets the drag that follows move all of it.
    if (edit_mode == 1 || (pointed && pointed->selected && pointed->is_selectable())) {
      edit_mode = 0;
      if (kind != kind_arque) set_cursor(FL_CURSOR_CROSS);
      return;
    }
    // A press elsewhere unselects the old selection; the list itself is cleared a few lines on.
    for (Char *element : selection) element->set_selected(false);
  }
  if (edit_mode == 2 && edited_line) edited_line->clear_selection();
  selection.clear();
  edited_line = line_out;

  if (!pointed) {
    // A selection that was already empty gives no selection record.
    if (!was_empty) journal_selection();
    edit_mode = 1;
    if (style_callback) style_callback(this, kDefaultFont, kDefaultColour);
    press_offset_x = wx;
    press_offset_y = wy;
  } else if (kind == kind_std_char && line_out) {
    selection.push_back(pointed);
    edit_mode = 2;
    line_out->set_cursor(pointed);
    // The drag measures from the character's left edge, in window pixels.
    press_x -= static_cast<float>(press_offset_x) * zoom;
    pointed->set_selected(true);
    if (style_callback) {
      if (Char *before = line_out->previous(pointed))
        if (before->font != default_font_attribute || before->colour != default_colour)
          style_callback(this, before->font, before->colour);
    }
  } else {
    selection.push_back(pointed);
    if (style_callback) style_callback(this, kDefaultFont, kDefaultColour);
    if (kind != kind_arque) set_cursor(FL_CURSOR_CROSS);
    pointed->set_selected(true);
    edit_mode = 0;
    // A refused record rebuilds the network, so no redraw may follow here.
    if (!journal_selection()) return;
  }
  // A press on empty space with nothing selected before skips the redraw.
  if (!(was_empty && selection.empty())) redraw();
}

// Toggles one graph element in or out of the selection, after any text selection has been dropped.
void BioNetwork::add_to_selection(int wx, int wy, float, float, Char *pointed, int, Line *line_out, Char *) {
  press_x = static_cast<float>(wx);
  press_y = static_cast<float>(wy);
  leave_text(*this);
  edited_line = line_out;
  edit_mode = 0;
  // Presses on characters, on nothing, or on elements whose selectable flag is off change nothing
  // and write no record.
  if (!pointed || !is_graph(pointed) || !static_cast<GraphBase *>(pointed)->selectable) return;
  auto at = std::find(selection.begin(), selection.end(), pointed);
  if (at != selection.end()) {
    pointed->set_selected(false);
    selection.erase(at);
  } else {
    selection.push_back(pointed);
    pointed->set_selected(true);
    set_cursor(FL_CURSOR_CROSS);
  }
  if (!journal_selection()) return;
  redraw();
}

// flag_pathway marks the nodes reached from the pressed node as visited; every visited node that
// is selectable becomes the new selection.
void BioNetwork::select_connected(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  if (!pointed || kind != kind_node) return;
  const bool was_empty = selection.empty();
  leave_text(*this);
  unselect_all(*this);
  Node *start = static_cast<Node *>(pointed);
  Network *home = start->home();
  if (!home) return;
  home->flag_pathway(start);
  for (Node *node : home->nodes()) {
    if (!node->visited || !node->selectable) continue;
    node->set_selected(true);
    selection.push_back(node);
  }
  // Nothing found and nothing selected before: no record and no redraw.
  if (selection.empty() && was_empty) return;
  if (!journal_selection()) return;
  redraw();
}

// Only nodes are selected. The call does nothing while text is being edited or when no network is
// loaded.
void BioNetwork::select_all() {
  if (edit_mode == 2 || !network) return;
  unselect_all(*this);
  selection.reserve(static_cast<std::size_t>(network->node_count() + network->comp_count() + 4));
  for (Node *node : network->nodes()) {
    node->set_selected(true);
    selection.push_back(node);
  }
  edit_mode = 1;
  report_selection_count();
  if (!journal_selection()) return;
  redraw();
}

// True only for a single selected character inside a Line being edited. Either output pointer may
// be null when the caller does not need it.
bool BioNetwork::edited_label(Char **element, Line **line) {
  if (selection.size() != 1 || !edited_line || edited_line->kind() != kind_line) return false;
  if (element) *element = selection.front();
  if (line) *line = edited_line;
  return true;
}

// --- Links ---

void BioNetwork::link_selection_to(Char *pointed, int kind, Line *line_out) {
  // The source is the first selected element, which must be a node. The target is a node or an
  // arc.
  if (!pointed || (kind != kind_node && kind != kind_arque) || selection.empty() ||
      selection.front()->kind() != kind_node)
    return;
  Node *source = static_cast<Node *>(selection.front());
  edited_line = line_out;
  Arque *made = nullptr;
  if (kind == kind_node) {
    Node *target = static_cast<Node *>(pointed);
    // Arcs are counted in both directions. For example, one arc A→B and one B→A already total 2,
    // so a third is refused.
    if (source->count_arcs_to(target) + target->count_arcs_to(source) >= 2)
      return refuse(*this, "No more than two reaction arcs between the same molecular species nodes.");
    if (source->owner() != target->owner())
      return refuse(*this, "These nodes are not part of the same network.");
    // Nodes in the same compartment get a reaction arc; nodes in different compartments get a
    // transport arc.
    made = source->add_arc(target,
                           source->compartment() == target->compartment() ? kArcReaction : kArcTransport);
  } else {
    Arque *target = static_cast<Arque *>(pointed);
    // The node must not already feed the arc, directly or through one of its own arcs.
    if (target->source() == source || source->count_arcs_to(target) > 0)
      return refuse(*this, "These are already linked.");
    if (!target->source() || target->source()->owner() != source->owner())
      return refuse(*this, "The node and the arc are not part of the same network.");
    if (target->type != kArcReaction && target->type != kArcReversibleReaction)
      return refuse(*this, "The destination can only be a reaction arc.");
    // A protein node is linked to the reaction as its catalyst; any other node is linked as a
    // substrate.
    made = source->add_arc(target, is_protein(*source) ? kArcCatalysis : kArcSubstrate);
  }
  if (!made) return;
  lay_out(*this);
  commit_snapshot(*this);
}

// With one other element selected, the pressed node is linked to it or set on a reaction. With no
// selection, several selected, or the node itself selected, the node is aligned instead.
void BioNetwork::link_or_align(int wx, int wy, float, float, Char *pointed, int kind, Line *line_out,
                               Char *) {
  if (!pointed || kind != kind_node) return;
  Node *node = static_cast<Node *>(pointed);
  if (selection.size() != 1 || selection.front() == pointed) {
    const float x = node->x, y = node->y;
    node->align(false, true);
    // Aligning a node already in place changes nothing: no record, and the canvas stays as saved.
    if (node->x != x || node->y != y) {
      lay_out(*this);
      commit_snapshot(*this);
    } else {
      redraw();
    }
    return;
  }
  // Only a selected reaction-like arc can take the pressed node as its main reactant or product.
  Char *only = selection.front();
  if (only->kind() == kind_node) return link_selection_to(pointed, kind, line_out);
  if (only->kind() != kind_arque) return;
  Arque *reaction = static_cast<Arque *>(only);
  if (!arc_reaction_like(reaction->type)) return;
  Network *home = node->home();
  const Arque *side = home ? home->find_arc(node, reaction) : nullptr;
  // The swap deletes the node's side arc: nothing may keep pointing at it or into its labels.
  forget_hover(*this);
  edited_line = nullptr;
  // A node already joined to the reaction by a substrate- or product-like arc is swapped in as the
  // main reactant; any other node becomes the main product.
  const bool done = side && (arc_substrate_like(side->type) || arc_product_like(side->type))
                        ? reaction->swap_main_reactant(node)
                        : reaction->set_main_product(node);
  if (!done) return;
  lay_out(*this);
  commit_snapshot(*this);
  // The hover was forgotten before the swap, so the captions are rebuilt for the pointer's place.
  recompute_captions(*this, wx, wy);
}

void BioNetwork::add_reactant(int, int, float, float, Char *pointed, int kind, Line *line_out, Char *) {
  if (!pointed || kind != kind_arque) return;
  // With exactly one element selected, only a selected node does anything: it is linked to the
  // arc.
  if (selection.size() == 1) {
    if (selection.front()->kind() == kind_node) link_selection_to(pointed, kind, line_out);
    return;
  }
  Arque *arc = static_cast<Arque *>(pointed);
  // Catalysis arcs get no stoichiometry fields.
  if (arc->type == kArcCatalysis) return;
  show_arc_labels(*this, *arc, true);
}

void BioNetwork::add_kinetics_fields(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  if (!pointed || kind != kind_arque) return;
  show_arc_labels(*this, *static_cast<Arque *>(pointed), false);
}

void BioNetwork::detach_reactant(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  // Anything other than one selected node and a pressed arc only repaints the canvas.
  if (!pointed || kind != kind_arque || selection.size() != 1 || selection.front()->kind() != kind_node) {
    redraw();
    return;
  }
  Arque *arc = static_cast<Arque *>(pointed);
  Node *node = static_cast<Node *>(selection.front());
  if (arc->can_detach(node)) {
    arc->detach(node);
    lay_out(*this);
    commit_snapshot(*this);
    return;
  }
  redraw();
}

// --- Copies, flags and dialogs ---

void BioNetwork::duplicate_selection(int, int, float, float, Char *, int, Line *, Char *) {
  duplicate_selection();
}

// Only nodes in the canvas's top network are passed on to be copied.
void BioNetwork::duplicate_selection() {
  std::vector<Node *> nodes;
  for (Char *element : selection)
    if (element->kind() == kind_node && static_cast<Node *>(element)->home() == network.get())
      nodes.push_back(static_cast<Node *>(element));
  if (nodes.empty()) return;
  // The call may replace entries of the array with the copies it makes; comparing against this
  // copy tells which entries were replaced.
  const std::vector<Node *> originals = nodes;
  network->duplicate_selection(nodes.data(), static_cast<int>(nodes.size()));
  leave_text(*this);
  unselect_all(*this);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // An unchanged entry was not copied. The replaced entries, the new copies, become the whole
    // selection.
    if (nodes[i] == originals[i]) continue;
    nodes[i]->set_selected(true);
    selection.push_back(nodes[i]);
  }
  report_selection_count();
  commit_snapshot(*this);
}

void BioNetwork::display_molecule(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  if (!pointed || kind != kind_node) return;
  Node *node = static_cast<Node *>(pointed);
  node->toggle_display();
  // The callback is told after the node's display flag has been toggled.
  if (display_molecule_callback) display_molecule_callback(this, node);
  commit_snapshot(*this);
}

void BioNetwork::set_concentration(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  // Without a concentration callback there is nothing to open. Nodes that take no part in a
  // reaction are ignored.
  if (!pointed || kind != kind_node || !concentration_callback) return;
  Node *node = static_cast<Node *>(pointed);
  if (node->acts_in_reaction()) concentration_callback(this, node);
}

void BioNetwork::multiple_conc(int, int, float, float, Char *pointed, int kind, Line *, Char *) {
  if (!pointed || kind != kind_node) return;
  Node *node = static_cast<Node *>(pointed);
  if (!node->acts_in_reaction()) return;
  if (!node->home()) return;
  // Clears the flag across the whole canvas first, so at most the pressed node carries it
  // afterwards.
  clear_multi_conc(*network);
  node->multi_conc = 1;
  // The name the writers and the simulator look for; a label with no text keeps the previous one.
  if (node->label) {
    const std::string name = name_text(*node->label);
    if (!name.empty()) network->set_multi_conc_species(name);
  }
  commit_snapshot(*this);
}

void BioNetwork::toggle_clones(int wx, int wy, float, float, Char *pointed, int kind, Line *, Char *) {
  if (!pointed || kind != kind_node) return;
  Node *node = static_cast<Node *>(pointed);
  Network *home = node->home();
  if (!(node->type & kNodeShared) || !home) return;
  // When no clone was highlighted, nothing is redrawn.
  if (home->highlight_clones(node) == 0) return;
  redraw();
  recompute_captions(*this, wx, wy);
}

// --- Labels and the view ---

void BioNetwork::start_move_label(int, int, float nx, float ny, Char *pointed, int, Line *,
                                  Char *element_out) {
  // Walks up from the pressed element to its ancestor directly under element_out. The move starts
  // only when that ancestor is a Line.
  if (!pointed || !element_out) return;
  Char *top = pointed;
  while (top->parent && top->parent != element_out) top = top->parent;
  if (top->parent != element_out || top->kind() != kind_line) return;
  pointer_state.moved_label = static_cast<Line *>(top);
  pointer_state.moved_label_owner = static_cast<GraphBase *>(element_out);
  label_moving = 1;
  // The offset from the label's position to the press point, in network units and truncated to
  // integers, so the label keeps its place under the pointer while dragging.
  press_offset_x = static_cast<std::int32_t>(nx - top->x);
  press_offset_y = static_cast<std::int32_t>(ny - top->y);
}

void BioNetwork::start_scroll(int wx, int wy, float, float, Char *, int, Line *, Char *) {
  set_cursor(FL_CURSOR_CROSS);
  press_offset_x = wx;
  press_offset_y = wy;
  // The network origin is stored in pixels (times zoom), alongside the press point kept in
  // press_offset.
  press_x = network->x * zoom;
  press_y = network->y * zoom;
}
