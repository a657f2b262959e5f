/*
 * Builds one network holding every node kind and variant, every arc type and both compartment
 * shapes, then derives test data from that network once it has been drawn. The probe and text-box
 * functions read node, arc and compartment geometry that only drawing lays out, so they must run
 * after a draw. The probe code finds nodes by position in `net.nodes()`, so the `Index` enum, the
 * creation order in `build()` and the two compartments' order must all stay in step.
 */
#include "drawing_zoo.h"

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "network_fixtures.h"

namespace zoo {

namespace {

constexpr std::uint32_t kGeneFill = 0xC0E0FF00;
constexpr std::uint32_t kProteinFill = 0xFFD08000;
constexpr std::uint32_t kMoleculeFill = 0xB0F0B000;
constexpr std::uint32_t kReceptorFill = 0xF0C0F000;

// Fills are set after creation, and the node is returned so callers can set one more state field
// on it or chain `add_arc`.
Node *node(Network &net, const char *label, std::uint32_t type, float x, float y, std::uint32_t fill) {
  Node *n = network_test::add_plain_node(net, label, type, x, y);
  n->bg_color = fill;
  return n;
}

// The nodes of the zoo by role, in creation order (build and probes agree on it).
enum Index {
  // Values 0 to 24 follow the `node()` calls in `build()` one for one; inserting a node earlier in
  // `build()` shifts every probe after it.
  kGene,
  kGenePlain,
  kGeneShared,
  kGeneSharedPlain,
  kProtein,
  kProteinPlain,
  kProteinShared,
  kProteinSharedPlain,
  kProteinState,
  kProteinHighlight,
  kProteinSelected,
  kProteinDisplay,
  kMolecule,
  kMoleculePlain,
  kMoleculeShared,
  kMoleculeSharedPlain,
  kMoleculeHighlight,
  kMoleculeWide,
  kReceptor,
  kReceptorPlain,
  kReceptorShared,
  kText,
  kTextSelected,
  kProteinFoggy,
  kProteinHovered,
  kCount
};

}  // namespace

std::unique_ptr<Network> build() {
  auto net = std::make_unique<Network>();
  Network &n = *net;
  // The rectangle must come first: `probes()` takes `compartments()[0]` as the rectangle and `[1]`
  // as the ellipse.
  n.add_compartment(kCompartRectangle, 20, 20, 420, 290);
  n.add_compartment(kCompartEllipse, 470, 20, 410, 290);

  const float gx[4] = {80, 170, 260, 350};
  // The four variants in order are bordered, unbordered, bordered and shared, and shared alone,
  // matching the Plain, Shared and SharedPlain enum entries.
  const std::uint32_t variants[4] = {kNodeBorder, 0, kNodeBorder | kNodeShared, kNodeShared};
  for (int i = 0; i < 4; ++i) node(n, "Gene", kNodeGene | variants[i], gx[i], 70, kGeneFill);
  for (int i = 0; i < 4; ++i) node(n, "Protein", kNodeProtein | variants[i], gx[i], 150, kProteinFill);
  node(n, "Kinase", kNodeProtein | kNodeBorder, 80, 240, kProteinFill)->set_type(8);  // with state "P"
  node(n, "Hit", kNodeProtein | kNodeBorder, 170, 240, kProteinFill)->highlight = 239;
  node(n, "Sel", kNodeProtein | kNodeBorder, 260, 240, kProteinFill)->selected = 1;
  node(n, "Shown", kNodeProtein | kNodeBorder, 350, 240, kProteinFill)->display = 1;

  const float mx[3] = {560, 670, 780};
  // The fourth molecule wraps back to column 0 on the lower row: i = 3 gives `mx[0]` = 560 and y
  // 180, next to ADP at 670 and Glucose-6-P at 780.
  for (int i = 0; i < 4; ++i)
    node(n, "ATP", kNodeMolecule | variants[i], mx[i % 3], i < 3 ? 100 : 180, kMoleculeFill);
  node(n, "ADP", kNodeMolecule | kNodeBorder, 670, 180, kMoleculeFill)->highlight = 239;
  node(n, "Glucose-6-P", kNodeMolecule | kNodeBorder, 780, 180, kMoleculeFill)->multi_conc = 1;

  node(n, "Receptor", kNodeReceptor | kNodeBorder, 80, 370, kReceptorFill);
  node(n, "Receptor", kNodeReceptor, 200, 370, kReceptorFill);
  node(n, "Receptor", kNodeReceptor | kNodeBorder | kNodeShared, 320, 370, kReceptorFill);
  node(n, "text", kNodePlain, 440, 370, 7);
  node(n, "framed", kNodePlain, 540, 370, 7)->selected = 1;
  // Kept so that, once the influence arc has been added to it, the node can be made foggy.
  Node *foggy = node(n, "Fog", kNodeProtein | kNodeBorder, 660, 370, kProteinFill);
  node(n, "Hover", kNodeProtein | kNodeBorder, 780, 370, kProteinFill)->hovered = 1;

  // Reactions with their side arcs and modifiers.
  Node *ra = node(n, "A", kNodeProtein | kNodeBorder, 80, 480, kProteinFill);
  Node *rb = node(n, "B", kNodeProtein | kNodeBorder, 380, 480, kProteinFill);
  // `add_arc` returns the arc, so side arcs can target the reaction itself rather than a node.
  Arque *r1 = ra->add_arc(rb, kArcReaction);
  r1->show_kinetics(false);
  node(n, "S", kNodeMolecule | kNodeBorder, 150, 570, kMoleculeFill)->add_arc(r1, kArcSubstrate);
  node(n, "P", kNodeMolecule | kNodeBorder, 310, 570, kMoleculeFill)->add_arc(r1, kArcProduct);
  node(n, "E", kNodeProtein | kNodeBorder, 230, 420, kProteinFill)->add_arc(r1, kArcCatalysis);

  Node *rc = node(n, "C", kNodeProtein | kNodeBorder, 500, 480, kProteinFill);
  Node *rd = node(n, "D", kNodeProtein | kNodeBorder, 820, 480, kProteinFill);
  Arque *r2 = rc->add_arc(rd, kArcReversibleReaction);
  r2->show_kinetics(false);
  node(n, "S2", kNodeMolecule | kNodeBorder, 580, 570, kMoleculeFill)->add_arc(r2, kArcReversibleSubstrate);
  node(n, "P2", kNodeMolecule | kNodeBorder, 740, 570, kMoleculeFill)->add_arc(r2, kArcReversibleProduct);
  node(n, "I", kNodeProtein | kNodeBorder, 660, 420, kProteinFill)->add_arc(r2, kArcInhibition);

  Node *ta = node(n, "Out", kNodeProtein | kNodeBorder, 80, 650, kProteinFill);
  Node *tb = node(n, "In", kNodeProtein | kNodeBorder, 380, 650, kProteinFill);
  Arque *t = ta->add_arc(tb, kArcTransport);
  node(n, "N", kNodeProtein | kNodeBorder, 230, 720, kProteinFill)->add_arc(t, kArcNecessaryActivation);

  Node *act = node(n, "Act", kNodeGene | kNodeBorder, 500, 650, kGeneFill);
  Node *target = node(n, "Tgt", kNodeGene | kNodeBorder, 680, 650, kGeneFill);
  act->add_arc(target, kArcActivation);
  node(n, "Inf", kNodeGene | kNodeBorder, 790, 425, kGeneFill)->add_arc(foggy, kArcInfluence);
  // The fill probe for this node expects `lighten_color(kProteinFill, 200)` rather than the plain
  // fill.
  foggy->set_foggy(true);
  // The chain sets `selected` on the new arc, not on the Far node.
  node(n, "Far", kNodeGene | kNodeBorder, 840, 650, kGeneFill)->add_arc(target, kArcActivation)->selected = 1;
  return net;
}

std::vector<Probe> probes(Network &net) {
  std::vector<Probe> out;
  const auto &nodes = net.nodes();
  auto rgb = [](std::uint32_t c) { return color_rgb(c); };
  // Inside the fill, right of the label (every node is 5 units wider than its label on the right).
  auto fill = [&](const char *what, int index, std::uint32_t colour) {
    Node *n = nodes[index];
    out.push_back({what, static_cast<int>(n->x + n->width() / 2 - 3), static_cast<int>(n->y), rgb(colour)});
  };
  // Just outside the left edge, on the outline.
  auto outline = [&](const char *what, int index, std::uint32_t colour, float inset = 1) {
    Node *n = nodes[index];
    out.push_back(
        {what, static_cast<int>(n->x - n->width() / 2 - inset), static_cast<int>(n->y), rgb(colour)});
  };
  fill("gene fill", kGene, kGeneFill);
  outline("gene outline", kGene, 0);
  fill("unbordered gene fill", kGenePlain, kGeneFill);
  fill("shared gene fill", kGeneShared, kGeneFill);
  {
    Node *n = nodes[kGeneShared];
    // The point is one unit above the bottom edge at the horizontal centre, where a shared gene's
    // band shows in colour 0.
    out.push_back(
        {"shared gene band", static_cast<int>(n->x), static_cast<int>(n->y + n->height() / 2.0 - 1), 0});
  }
  fill("protein fill", kProtein, kProteinFill);
  outline("protein outline", kProtein, 0);
  fill("shared protein fill", kProteinShared, kProteinFill);
  {
    Node *n = nodes[kProteinShared];
    // The point is two units above the bottom near the right side. A shared bordered protein clips
    // its inner shape to the upper four fifths, so the outline colour shows there instead of the
    // fill.
    out.push_back({"shared protein lowest fifth", static_cast<int>(n->x + n->width() / 2 - 3),
                   static_cast<int>(n->y + n->height() / 2.0 - 2), 0});
  }
  fill("highlighted protein fill", kProteinHighlight, 239);
  outline("highlighted protein outline", kProteinHighlight, 5);
  {
    Node *n = nodes[kProteinHighlight];
    // The point is five units right of the right edge and three below the centre, where only the
    // shadow falls.
    out.push_back({"highlight shadow", static_cast<int>(n->x + n->width() / 2 + 5),
                   static_cast<int>(n->y + 3), rgb(48)});
  }
  outline("selected protein outline", kProteinSelected, 1);
  outline("displayed protein outline", kProteinDisplay, 4);
  fill("molecule fill", kMolecule, kMoleculeFill);
  outline("molecule outline", kMolecule, 0, 3);
  fill("shared molecule fill", kMoleculeShared, kMoleculeFill);
  fill("highlighted molecule fill", kMoleculeHighlight, 239);
  outline("multi-conc molecule outline", kMoleculeWide, 5, 3);
  fill("receptor fill", kReceptor, kReceptorFill);
  fill("unbordered receptor fill", kReceptorPlain, kReceptorFill);
  outline("receptor outline", kReceptor, 0);
  outline("selected text frame", kTextSelected, 1, 0);
  fill("foggy protein fill", kProteinFoggy, lighten_color(kProteinFill, 200));
  // Compartments: the outer ring and the white inside.
  Compart *rect = net.compartments()[0], *oval = net.compartments()[1];
  // The three rectangle points share one height band: x + 1 and x + 9 are on the ring, and x + 30
  // is inside it.
  out.push_back(
      {"rectangle compartment ring", static_cast<int>(rect->x + 1), static_cast<int>(rect->y + 100), rgb(4)});
  out.push_back({"rectangle compartment inner ring", static_cast<int>(rect->x + 9),
                 static_cast<int>(rect->y + 100), rgb(4)});
  out.push_back({"rectangle compartment inside", static_cast<int>(rect->x + 30),
                 static_cast<int>(rect->y + 110), rgb(255)});
  // The point is at the ellipse's leftmost extent, at half its height.
  out.push_back({"ellipse compartment ring", static_cast<int>(oval->x + 1),
                 static_cast<int>(oval->y + oval->height() / 2), rgb(4)});
  // Reaction handles: white inside a black frame, at the middle of the line.
  for (Node *n : nodes)
    for (Arque *a : n->arcs()) {
      // Only reaction-like arcs draw the handle. Its position comes from `a->x` and `a->y`, which
      // drawing sets.
      if (!arc_reaction_like(a->type)) continue;
      out.push_back(
          {"reaction handle inside", static_cast<int>(a->x + 7), static_cast<int>(a->y + 7), rgb(7)});
    }
  return out;
}

std::vector<Box> text_boxes(Network &net) {
  std::vector<Box> out;
  // A label whose own origin lies at (ox, oy) in network units.
  auto add = [&](Char *label, float ox, float oy) {
    // Elements without a label or residue add no box.
    if (!label) return;
    const float w = label->width();
    const float left = ox + label->x, base = oy + label->y;
    // The box starts 3 left of the text and 3 above its ascent and is 30% + 8 wide. Example: w 40,
    // ascent 10, height 14, left 50, base 20 gives (47, 7, 60, 20).
    out.push_back({left - 3, base - static_cast<float>(label->ascent()) - 3, w * 1.3f + 8,
                   static_cast<float>(label->height()) + 6});
  };
  for (Node *n : net.nodes()) {
    // Node labels are offset from the node's top-left corner, which is its centre less half its
    // size.
    const float left = n->x - n->width() / 2, top = n->y - n->height() / 2.0f;
    add(n->label.get(), left, top);
    add(n->residue.get(), 0, 1);
    for (Arque *a : n->arcs()) {
      add(a->label.get(), a->label_x, a->label_y);
      add(a->residue.get(), a->residue_x, a->residue_y);
    }
  }
  for (Compart *c : net.compartments()) {
    // This is dereferenced without a check, so every compartment must carry a label.
    Char *label = c->label.get();
    const float w = label->width();
    // The label is centred across the compartment with its baseline 20 above the bottom.
    // Subtracting 0.15 w splits the 30% widening evenly between both sides.
    out.push_back({c->x + (c->width() - w) / 2 - 3 - w * 0.15f,
                   c->y + c->height() - 20 - static_cast<float>(label->ascent()) - 3, w * 1.3f + 8,
                   static_cast<float>(label->height()) + 6});
  }
  // The boxes are in network units, which equal drawing units only while the network is drawn at
  // origin (0, 0).
  return out;
}

}  // namespace zoo
