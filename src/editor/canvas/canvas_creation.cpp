// The creation commands behind the tool-bar buttons: a whole enzymatic reaction, a complex of two
// proteins, a substrate or product for the selected reaction, and one node of a species kind. Each is
// one journal snapshot, so that one undo takes the whole piece away.
#include <cmath>
#include <cstdint>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"

namespace {

// Background colours (palette indexes) of the new nodes by type code.
constexpr std::uint32_t kMoleculeType = kNodeMolecule | kNodeBorder;  // 13
constexpr std::uint32_t kProteinType = kNodeProtein | kNodeBorder;    // 9
constexpr std::uint32_t kReceptorType = kNodeReceptor | kNodeBorder;  // 17
constexpr std::uint32_t kMoleculeBackground = 3;
constexpr std::uint32_t kProteinBackground = 247;
constexpr std::uint32_t kReceptorBackground = 207;
constexpr std::uint32_t kComplexBackground = 215;
constexpr std::uint32_t kOtherBackground = 7;

std::uint32_t background_of(std::uint32_t type) {
  switch (type) {
    case kMoleculeType:
      return kMoleculeBackground;
    case kProteinType:
      return kProteinBackground;
    case kReceptorType:
      return kReceptorBackground;
    default:
      return kOtherBackground;
  }
}

// A new node at (x, y) for the network into: not yet added. text null: no label.
Node *make_node(Network &into, std::uint32_t type, std::uint32_t background, float x, float y,
                const char *text, std::uint32_t font, std::uint32_t colour) {
  auto *node = new Node(type, background);
  node->colour = 0;
  node->font = 6;
  node->highlight = 255;
  node->selectable = 1;
  node->thickness = 2;
  node->x = x;
  node->y = y;
  node->parent = &into;
  if (text) node->label = make_plain_label(text, font, colour, node);
  return node;
}

// The place of a new piece in the network's own coordinates: so far from the window's edge, or a fixed
// place when the view is scrolled so that this would lie left of or above the network.
float placed(float from_edge, float origin, float limit, float fallback) {
  const float value = from_edge - origin;
  return value > limit ? std::trunc(value) : fallback;
}

}  // namespace

void BioNetwork::new_reaction(const char *substrate, const char *product, const char *enzyme) {
  if (!network) return;
  Network &net = *network;
  const float x = placed(200, net.x, 8, 30), y = placed(50, net.y, 8, 30);
  Node *s = make_node(net, kMoleculeType, kMoleculeBackground, x, y + 46, substrate, default_font_attribute,
                      default_colour);
  Node *p = make_node(net, kMoleculeType, kMoleculeBackground, x + 133, y + 46, product,
                      default_font_attribute, default_colour);
  Node *e = make_node(net, kProteinType, kProteinBackground, x + 64, y, enzyme, default_font_attribute,
                      default_colour);
  for (Node *node : {s, p, e}) {
    net.add_node(node);
    net.assign_compartment(node);
  }
  Arque *reaction = s->add_arc(p, kArcReaction);
  e->add_arc(reaction, kArcCatalysis);

  for (Char *element : selection) element->set_selected(false);
  selection.assign({s, p, e});
  for (Char *element : selection) element->set_selected(true);
  edit_mode = 1;

  net.set_layout_dirty();
  net.draw(0, 0, false);
  mark_modified();
  if (!journal_snapshot()) return;
  // The Edit menu's selection items follow the new selection.
  report_selection_count();
  redraw();
}

void BioNetwork::new_complex(const char *first, const char *second) {
  if (!network) return;
  Network &net = *network;
  auto inner = std::make_unique<Network>();
  inner->x = inner->y = 0;
  inner->colour = 255;
  inner->font = 6;
  inner->align = 2;
  Node *a = make_node(*inner, kProteinType, kProteinBackground, 10, 14, first, default_font_attribute,
                      default_colour);
  Node *b = make_node(*inner, kProteinType, kProteinBackground, 10, 44, second, default_font_attribute,
                      default_colour);
  inner->add_node(a);
  inner->add_node(b);

  // The vertical test and the placement differ by 10 units, as the button always placed it.
  const float x = placed(200, net.x, 10, 30);
  const float y = 100 - net.y > 10 ? std::trunc(110 - net.y) : 50;
  Node *complex = make_node(net, kProteinType, kComplexBackground, x, y, nullptr, 0, 0);
  Network *nested = inner.get();
  // A network in a label hangs from the network that holds its node, as the readers make it.
  nested->parent = &net;
  complex->set_label_element(CharPtr(inner.release()));
  net.add_node(complex);
  net.assign_compartment(complex);
  nested->set_layout_dirty();
  nested->draw(0, 0, false);
  complex->draw(0, 0, false);
  a->selectable = 0;
  b->selectable = 0;
  net.set_layout_dirty();
  net.draw(0, 0, false);

  changed_structure();
}

void BioNetwork::add_reaction_end(const char *text, std::uint32_t arc_type) {
  if (!network || selection.size() != 1 || selection.front()->kind() != kind_arque) return;
  auto *reaction = static_cast<Arque *>(selection.front());
  if (!arc_reaction_like(reaction->type) || !reaction->source() ||
      reaction->source()->home() != network.get())
    return;
  GraphBase *end =
      arc_type == kArcSubstrate ? static_cast<GraphBase *>(reaction->source()) : reaction->destination();
  if (!end) return;
  Network &net = *network;
  Node *node = make_node(net, kMoleculeType, kMoleculeBackground, std::trunc(end->x), std::trunc(end->y + 40),
                         text, default_font_attribute, default_colour);
  net.add_node(node);
  net.assign_compartment(node);
  // A reversible reaction takes reversible side arcs.
  if ((reaction->type & 0x10) && (reaction->type & 0x01)) arc_type |= 0x11;
  node->add_arc(reaction, arc_type);

  net.set_layout_dirty();
  net.draw(0, 0, false);
  changed_structure();
}

void BioNetwork::new_node(const char *text, std::uint32_t type, std::uint32_t font, std::uint32_t colour) {
  if (!network) return;
  Network *target = network.get();
  float x = placed(200, network->x, 8, 30), y = placed(50, network->y, 8, 30);
  if (selection.size() == 1 && selection.front()->kind() == kind_node) {
    auto *complex = static_cast<Node *>(selection.front());
    if (complex->label && complex->label->kind() == kind_network) {
      target = static_cast<Network *>(complex->label.get());
      x = 40;
      y = 30;
    }
  }
  Node *node = make_node(*target, type, background_of(type), x, y, text, font, colour);
  target->add_node(node);
  if (target == network.get()) target->assign_compartment(node);

  mark_modified();
  target->set_layout_dirty();
  network->set_layout_dirty();
  if (node->label) node->label->draw(0, 0, false);
  node->draw(0, 0, false);
  target->draw(0, 0, false);
  if (target != network.get()) network->draw(0, 0, false);
  if (!journal_snapshot()) return;
  redraw();
}
