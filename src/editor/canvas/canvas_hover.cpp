// Pointer motion without a button: the scroll-bar glow, the highlighted element, the frame of a kinetic
// label, the cursor, and the captions that tell the mouse-help panel what each button would do here.
#include "editor/canvas/canvas_hover.h"

#include <cmath>

#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_pointer.h"

// The Action enum below indexes this table. Entry 0 is the empty caption, used for slots that have
// no action.
const char *const action_names[kActionNameCount] = {
    "",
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
    "multiple conc",
};

namespace {

// Indexes into action_names.
enum Action : int {
  // Numbering starts at 1 so that each enumerator equals its index in action_names.
  kRubberBand = 1,
  kScrollNetwork,
  kSelectReactant,
  kSelectReaction,
  kEditText,
  kAddToSelection,
  kMoveSelection,
  kClearSelection,
  kChangeSpecies,
  kChangeArcType,
  kSetNodeColour,
  kSetArcColour,
  kAddSubProd,
  kAddReaction,
  kAlignNode,
  kSwapMainReactant,
  kSetConcentration,
  kShowKinetics,
  kFuseNode,
  kDuplicateSelection,
  kSelectComp,
  kSetCompShape,
  kSetCompColour,
  kAddCatalyser,
  kDisplayMolecule,
  kShowClones,
  kHideClones,
  kMoveLabel,
  kChangeMainProduct,
  kShowStoichiometry,
  kDetachReactant,
  kMultipleConc,
};

// Modifier indexes.
constexpr int kNone = 0, kShift = 1, kCtrl = 2, kShiftCtrl = 3;

// The twelve captions of one place.
class Captions {
 public:
  // Every slot starts as the empty caption, so a button and modifier pair that no one sets shows
  // nothing.
  Captions() {
    for (const char *&slot : slots_) slot = action_names[0];
  }
  void set(int button, int modifiers, Action action) {
    // caption_index maps a button and a modifier index to one of the kCaptionCount slots.
    slots_[caption_index(button, modifiers)] = action_names[action];
  }
  // The callback is called here without a null check; every caller tests mouse_help_callback
  // before building a Captions.
  void send(BioNetwork &canvas, int state) { canvas.mouse_help_callback(&canvas, slots_, state); }

 private:
  const char *slots_[kCaptionCount];
};

bool node_selected(const BioNetwork &canvas) {
  for (Char *element : canvas.selection)
    if (element->kind() == kind_node) return true;
  return false;
}

// Button 1 on the background: what a press there would do with the selection as it stands.
Action background_press(const BioNetwork &canvas) {
  // edit_mode 1 (which new_reaction sets) means a press drags the selection, and 0 (which
  // fog_selection sets) means a press clears it. Any other value falls back to the rubber band.
  if (canvas.selection.empty()) return kRubberBand;
  if (canvas.edit_mode == 1) return kMoveSelection;
  if (canvas.edit_mode == 0) return kClearSelection;
  return kRubberBand;
}

void background_captions(BioNetwork &canvas, Captions &c) {
  c.set(3, kNone, kScrollNetwork);
  c.set(1, kNone, background_press(canvas));
  // Button 2 offers duplication only when at least one node is in the selection.
  if (node_selected(canvas)) c.set(2, kNone, kDuplicateSelection);
}

bool concentration_applies(const BioNetwork &canvas, const Node &node) {
  return canvas.concentration_callback && node.acts_in_reaction();
}

void arc_captions(BioNetwork &canvas, Arque &arc, Captions &c) {
  const auto &s = canvas.selection;
  // Catalysis arcs never get the kinetics or stoichiometry captions.
  const bool catalysis = arc.type == kArcCatalysis;
  c.set(1, kNone, kSelectReaction);
  c.set(3, kNone, kChangeArcType);
  c.set(3, kCtrl, kSetArcColour);
  if (!catalysis) c.set(3, kShift, kShowKinetics);
  // With nothing selected, only the stoichiometry caption can be added. Ctrl+1 and the captions
  // that depend on the selection need something selected.
  if (s.empty()) {
    if (!catalysis) c.set(1, kShift, kShowStoichiometry);
    return;
  }
  c.set(1, kCtrl, kAddToSelection);
  // The rest needs exactly one selected node. A protein can become a catalyser of this arc; any
  // other node may be detached, or added as a substrate or product of a reaction arc.
  if (s.size() != 1 || s.front()->kind() != kind_node) return;
  Node &node = *static_cast<Node *>(s.front());
  if (node_kind(node.type) == kNodeProtein) {
    c.set(1, kShift, kAddCatalyser);
    return;
  }
  if (arc.can_detach(&node)) c.set(2, kNone, kDetachReactant);
  if (arc.type == kArcReaction || arc.type == kArcReversibleReaction) c.set(1, kShift, kAddSubProd);
}

void node_captions(BioNetwork &canvas, Node &node, Captions &c) {
  const auto &s = canvas.selection;
  c.set(1, kNone, kSelectReactant);
  c.set(1, kShift, kAlignNode);
  c.set(1, kCtrl, kAddToSelection);
  c.set(3, kNone, kChangeSpecies);
  c.set(3, kShift, kDisplayMolecule);
  c.set(3, kCtrl, kSetNodeColour);
  const bool concentration = concentration_applies(canvas, node);
  // When the node takes part in a reaction and a concentration callback exists, both button 2 and
  // Ctrl+2 set the concentration.
  if (concentration) {
    c.set(2, kNone, kSetConcentration);
    c.set(2, kCtrl, kSetConcentration);
  }
  if (s.empty()) {
    if (concentration) c.set(1, kShiftCtrl, kMultipleConc);
    // A highlight of 255 selects the show-clones caption; any other value selects hide-clones.
    if (node.type & kNodeShared) c.set(2, kShift, node.highlight == 255 ? kShowClones : kHideClones);
    return;
  }
  // From here, Shift+1 depends on exactly one selected element other than this node. A selection
  // that holds only this node adds nothing.
  if (s.size() != 1 || s.front() == &node) return;
  Char *only = s.front();
  if (only->kind() == kind_node) {
    c.set(1, kShift, kAddReaction);
    return;
  }
  // Shift + button 1 acts only towards a lone node or reaction: anything else selected alone
  // makes it do nothing.
  if (only->kind() != kind_arque || !arc_reaction_like(static_cast<Arque *>(only)->type)) {
    c.set(1, kShift, static_cast<Action>(0));
    return;
  }
  Network *home = node.home();
  // find_arc looks for an arc that joins this node to the selected reaction. If such an arc exists
  // and is a substrate or product arc, Shift+1 swaps the main reactant; otherwise it changes the
  // main product.
  const Arque *side = home ? home->find_arc(&node, static_cast<Arque *>(only)) : nullptr;
  const bool swap = side && (arc_product_like(side->type) || arc_substrate_like(side->type));
  c.set(1, kShift, swap ? kSwapMainReactant : kChangeMainProduct);
}

void element_captions(BioNetwork &canvas, Char &element, Captions &c) {
  switch (element.kind()) {
    case kind_arque:
      arc_captions(canvas, static_cast<Arque &>(element), c);
      break;
    case kind_node:
      node_captions(canvas, static_cast<Node &>(element), c);
      break;
    case kind_compart:
      c.set(1, kNone, kSelectComp);
      c.set(3, kNone, kSetCompShape);
      c.set(3, kCtrl, kSetCompColour);
      break;
    default:
      break;
  }
}

}  // namespace

void BioNetwork::pointer_motion(int x, int y) {
  // The scroll-bar glow is updated even when no network is loaded.
  scrollbar_hover(x, y);
  if (!network) return;
  const int m = modifier_index(modifier_state);
  // Without focus, only background captions with state 0 are sent, whatever lies under the
  // pointer, and neither the hover highlight nor the text state changes.
  if (!has_focus) {
    if (mouse_help_callback) {
      Captions c;
      background_captions(*this, c);
      c.send(*this, 0);
    }
    return;
  }

  Line *line = nullptr;
  Char *element = nullptr;
  // Pixel coordinates are divided by zoom and truncated into network units, so x 300 at zoom 1.5
  // gives 200.
  Char *pointed = network->find(std::trunc(static_cast<float>(x) / zoom),
                                std::trunc(static_cast<float>(y) / zoom), &line, &element, nullptr);
  // Text is a character of a label; anything else there (a picture) does nothing on a press.
  const bool over_text = pointed && line && pointed->kind() == kind_std_char;
  if (over_text) {
    // The text captions, the frame and the insert cursor are set once, on entering text.
    // text_hover then prevents repeats until the pointer leaves the text.
    if (!text_hover) {
      GraphBase *owner = nullptr;
      Line *top = label_top(line, &owner);
      const int owner_kind = top && owner ? owner->kind() : -1;
      if (mouse_help_callback) {
        Captions c;
        c.set(1, kNone, kEditText);
        if (owner_kind == kind_node) {
          c.set(3, kNone, kChangeSpecies);
          c.set(3, kCtrl, kSetNodeColour);
        } else if (owner_kind == kind_arque) {
          c.set(3, kNone, kMoveLabel);
        }
        c.send(*this, m);
      }
      // Only arc labels get a frame. current_field remembers the framed label so the frame can be
      // cleared on leaving, and a different label framed earlier is cleared first.
      if (owner_kind == kind_arque) {
        if (current_field && current_field != top) current_field->frame = 0;
        current_field = top;
        top->frame = 1;
        redraw();
      }
      set_cursor(FL_CURSOR_INSERT);
      text_hover = 1;
    }
  } else if (text_hover) {
    if (current_field) {
      current_field->frame = 0;
      current_field = nullptr;
      redraw();
    }
    set_cursor(FL_CURSOR_DEFAULT);
    text_hover = 0;
  }

  // When the element under the pointer changes, the highlight moves and the captions are sent
  // again. The code after this block handles motion within the same element.
  if (pointed != hovered) {
    if (!pointed) {
      if (hovered) hovered->hovered = 0;
      hovered = nullptr;
      if (mouse_help_callback) {
        Captions c;
        background_captions(*this, c);
        c.send(*this, m);
      }
      redraw();
    } else if (!pointed->is_selectable()) {
      if (hovered) {
        hovered->hovered = 0;
        hovered = nullptr;
        redraw();
      }
      // Over what no press acts on, the panel shows nothing rather than the last place's help.
      if (!over_text && mouse_help_callback) {
        Captions c;
        c.send(*this, m);
      }
    } else {
      if (hovered) hovered->hovered = 0;
      // Only selectable elements reach this point, and they are stored as GraphBase, the type that
      // hovered holds.
      hovered = static_cast<GraphBase *>(pointed);
      hovered->hovered = 1;
      set_cursor(FL_CURSOR_DEFAULT);
      if (mouse_help_callback) {
        Captions c;
        element_captions(*this, *pointed, c);
        c.send(*this, m);
      }
      redraw();
    }
    return;
  }
  // The pointer is still over the background, so the captions are sent again with the current
  // modifier index, which lets a modifier change update the panel.
  if (!pointed) {
    if (mouse_help_callback) {
      Captions c;
      background_captions(*this, c);
      c.send(*this, m);
    }
  } else if (pointed->kind() == kind_compart && pointed->selected) {
    const int handle = static_cast<Compart *>(pointed)->active_handle;
    if (handle != pointer_state.last_handle) {
      pointer_state.last_handle = handle;
      redraw();
    }
  }
}
