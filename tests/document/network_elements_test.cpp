// Graph element classes: sizes, types, colours, fog, bounds, copies and destruction.
#include <gtest/gtest.h>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

// A node's size comes from its label and its type flags. With no label it is 2 by 2. A bordered
// molecule here gets 26 added to its label's width, while the bordered gene and receptor get 10.
// Heights add 12 for the molecule, shared gene and receptor, and 8 for the default bordered
// protein until it gains a state.
TEST(NodeSize, FollowsLabelTypeAndState) {
  Network net;
  Node *bare = add_plain_node(net, nullptr);
  EXPECT_EQ(bare->width(), 2);
  EXPECT_EQ(bare->height(), 2);

  // The asserts against 50 here and for the shared gene put each label on the side of that width
  // that the expectations below assume. If the label fonts change, the assert fails rather than
  // letting the case quietly test something else.
  Node *molecule = add_plain_node(net, "ABCDEFGHIJKL", kNodeMolecule | kNodeBorder);
  float lw = molecule->label->width();
  int lh = molecule->label->height();
  ASSERT_GT(lw, 50);
  EXPECT_FLOAT_EQ(molecule->width(), lw + 26);
  EXPECT_EQ(molecule->height(), lh + 12);

  Node *shared_gene = add_plain_node(net, "AB", kNodeGene | kNodeBorder | kNodeShared);
  ASSERT_LE(shared_gene->label->width(), 50);
  EXPECT_FLOAT_EQ(shared_gene->width(), shared_gene->label->width() + 10);
  EXPECT_EQ(shared_gene->height(), shared_gene->label->height() + 12);

  Node *receptor = add_plain_node(net, "ABCDEFGHIJKL", kNodeReceptor | kNodeBorder);
  EXPECT_FLOAT_EQ(receptor->width(), receptor->label->width() + 10);  // only molecules widen
  EXPECT_EQ(receptor->height(), receptor->label->height() + 12);

  Node *protein = add_plain_node(net, "AB");
  EXPECT_EQ(protein->height(), protein->label->height() + 8);
  // set_type takes a menu row index, not a type code. Row 8 is the With State row, which gives
  // this protein a residue and takes its extra height from 8 to 12.
  protein->set_type(8);  // With State
  EXPECT_EQ(protein->height(), protein->label->height() + 12);
  EXPECT_NETWORK_SOUND(net);
}

// A node's width is cached. While the layout is marked clean, a longer label leaves width()
// unchanged; once the layout is marked dirty, the next call measures the new label.
TEST(NodeSize, CacheHoldsUntilLayoutDirty) {
  Network net;
  Node *node = add_plain_node(net, "A");
  float first = node->width();
  net.set_layout_dirty(false);
  node->set_label("A much longer label");
  EXPECT_EQ(node->width(), first);
  net.set_layout_dirty();
  EXPECT_GT(node->width(), first);
}

// Each case builds a node with a type, a background and an optional residue, picks one row of the
// node type menu, then checks the changed flag and the resulting type, background and residue. For
// example, type 0 with row 1 becomes type 5 with background 7 and loses its residue. Row 10 lies
// past the menu and changes nothing.
TEST(NodeSetType, MenuRows) {
  struct Case {
    std::uint32_t type, bg;
    bool residue;
    std::uint32_t index;
    bool answer;
    std::uint32_t new_type, new_bg;
    bool new_residue;
  } cases[] = {
      {0, 3, true, 1, true, 5, 7, false},     // Gene on a node without border
      {9, 3, true, 0, true, 17, 3, true},     // Receptor on a bordered node keeps colour and state
      {9, 3, true, 3, false, 9, 3, true},     // same type: unchanged answer
      {13, 3, false, 4, true, 11, 3, false},  // Shared Protein
      {8, 3, true, 6, true, 15, 7, false},    // SharedMolecule, no border before
      {9, 3, true, 7, true, 0, 3, false},     // No Border keeps the background
      {5, 3, false, 8, false, 5, 3, false},   // With State on a gene
      {9, 3, true, 8, false, 9, 3, true},     // With State when there is one
      {17, 3, false, 8, true, 17, 3, true},   // With State on a receptor
      {9, 3, true, 9, true, 9, 3, false},     // Without State
      {9, 3, false, 9, false, 9, 3, false},   // Without State, none there
      {9, 3, false, 10, false, 9, 3, false},  // outside the menu
  };
  for (const Case &c : cases) {
    // The loop reports failures from identical source lines, so the trace names the case that
    // failed.
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " index " << c.index);
    Network net;
    // A fresh network for every case keeps one selection from affecting the next.
    Node *node = add_plain_node(net, "X", c.type);
    node->bg_color = c.bg;
    if (c.residue) node->set_residue("Q");
    EXPECT_EQ(node->set_type(c.index), c.answer);
    EXPECT_EQ(node->type, c.new_type);
    EXPECT_EQ(node->bg_color, c.new_bg);
    EXPECT_EQ(node->residue != nullptr, c.new_residue);
  }
  // Giving a state to a receptor that has none creates a residue reading P. The residue is
  // parented by the node, as the invariant checker requires, and its first child uses font 66.
  Network net;
  Node *receptor = add_plain_node(net, "R", 17);
  ASSERT_TRUE(receptor->set_type(8));
  EXPECT_EQ(plain(receptor->residue), "P");
  EXPECT_EQ(receptor->residue->parent, receptor);
  EXPECT_EQ(static_cast<Line *>(receptor->residue.get())->child(0)->font, 66u);
}

// Each arc starts with an old type and colour, then gets a new code. The answer is true only when
// the code differs, and the colour ends as the value listed for the case. For example, substrate
// with colour 5 turned into inhibition ends with colour 89, and inhibition turned back into
// substrate ends with 0.
TEST(ArcSetType, ColoursFollowTheNewCode) {
  struct Case {
    std::uint32_t old_type, old_colour, code;
    bool answer;
    std::uint32_t colour;
  } cases[] = {
      {kArcSubstrate, 5, kArcInhibition, true, 89},    {kArcInhibition, 89, kArcSubstrate, true, 0},
      {kArcInhibition, 12, kArcInhibition, false, 12}, {kArcCatalysis, 5, kArcActivation, true, 68},
      {kArcActivation, 12, kArcActivation, false, 12}, {kArcSubstrate, 5, kArcSubstrate, false, 0},
      {kArcReaction, 5, kArcTransport, true, 0},
  };
  for (const Case &c : cases) {
    Network net;
    Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B");
    // The arc's type is set at creation, so set_type below is compared against it.
    Arque *arc = a->add_arc(b, c.old_type);
    arc->colour = c.old_colour;
    EXPECT_EQ(arc->set_type(c.code), c.answer) << c.old_type << " -> " << c.code;
    EXPECT_EQ(arc->type, c.code);
    EXPECT_EQ(arc->colour, c.colour) << c.old_type << " -> " << c.code;
  }
}

// Setters answer whether anything changed, so repeating a value returns false. A node's fill
// colour is kept apart from its colour field, and a compartment refuses shape row 2. A compartment
// cannot be an arc source, so add_arc returns null for it. is_selectable follows the selectable
// field.
TEST(ElementSlots, ColoursMenusAndLabels) {
  Network net;
  Node *node = add_plain_node(net, "N");
  EXPECT_TRUE(node->set_fill_color(12));
  EXPECT_FALSE(node->set_fill_color(12));
  EXPECT_EQ(node->fill_color(), 12u);
  EXPECT_EQ(node->colour, 0u);
  Compart *comp = net.add_compartment(kCompartRectangle, 0, 0, 100, 50);
  EXPECT_TRUE(comp->set_type(1));
  EXPECT_EQ(comp->shape, kCompartEllipse);
  EXPECT_FALSE(comp->set_type(1));
  EXPECT_FALSE(comp->set_type(2));
  EXPECT_TRUE(comp->set_fill_color(6));
  EXPECT_EQ(comp->colour, 6u);
  EXPECT_EQ(comp->add_arc(node, kArcCatalysis), nullptr);
  EXPECT_TRUE(comp->is_selectable());
  comp->selectable = 0;
  EXPECT_FALSE(comp->is_selectable());

  // default_font_attribute is a global that this test leaves set to 0x43, so later tests in the
  // same process start from it. The residue added next still gets font 107 and colour 4.
  default_font_attribute = 0x43;
  node->set_residue("P");
  auto *residue = static_cast<Line *>(node->residue.get());
  EXPECT_EQ(residue->child(0)->font, 107u);
  EXPECT_EQ(residue->child(0)->colour, 4u);
  EXPECT_EQ(static_cast<Line *>(node->label.get())->child(0)->font, 0x43u);
  EXPECT_EQ(node->ascent(), node->height() / 2);

  // While popup_menu has nothing to offer, the static row tables can still be read. They fix the
  // row order that set_type indices rely on: node row 6 is SharedMolecule, as in MenuRows.
  EXPECT_EQ(node->popup_menu(0), nullptr);  // until the canvas fills the tables
  EXPECT_STREQ(Node::type_menu_rows[6].label, "SharedMolecule");
  EXPECT_TRUE(Node::type_menu_rows[7].divider_after);
  EXPECT_EQ(Arque::type_menu_rows[0].value, kArcTransport);
  EXPECT_EQ(Arque::type_menu_rows[11].value, kArcNecessaryActivation);
  EXPECT_EQ(Compart::shape_menu_rows[1].value, 1u);
  EXPECT_EQ(net.kind(), kind_network);
  EXPECT_EQ(node->kind(), kind_node);
  EXPECT_EQ(comp->kind(), kind_compart);
}

// A reaction arc of zero length still gets a box reaching 14 on each side of its point. For the
// point (100,50) that gives 86, 36, 114 and 64.
TEST(ArcBounds, ZeroLengthReactionAndLabels) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B");
  Arque *r = a->add_arc(b, kArcReaction);
  r->x1 = r->x2 = 100;
  r->y1 = r->y2 = 50;
  float left, top;
  int right, bottom;
  r->bounds(left, top, right, bottom);
  EXPECT_FLOAT_EQ(left, 86);
  EXPECT_FLOAT_EQ(top, 36);
  EXPECT_EQ(right, 114);
  EXPECT_EQ(bottom, 64);

  // A labelled catalysis arc on the reaction widens the bounds of the reaction's side arcs.
  Node *s = add_plain_node(net, "S"), *e = add_plain_node(net, "E");
  // A substrate arc whose destination is the reaction arc r, not a node.
  Arque *side = s->add_arc(r, kArcSubstrate);
  side->x1 = 0, side->y1 = 0, side->x2 = 100, side->y2 = 50;
  Arque *cat = e->add_arc(r, kArcCatalysis);
  cat->x1 = 300, cat->y1 = 300, cat->x2 = 400, cat->y2 = 400;
  // Before the catalysis arc has a label, the side arc's box ends at its own x2 of 100. Once cat
  // has a label, the side arc's bounds reach cat's far corner at (400,400).
  side->bounds(left, top, right, bottom);
  EXPECT_EQ(right, 100);
  cat->set_label("K");
  side->bounds(left, top, right, bottom);
  EXPECT_EQ(right, 400);
  EXPECT_EQ(bottom, 400);
}

// A node anchors at its box: left is x minus half its width, and the half height is height/2. A
// reaction arc anchors where the requested side type meets it. Substrate meets it at the start
// point (150) with half-width 0, reversible product at the end point (250,52), and catalysis at
// the mid point (190) with half-sizes 7. The 7 is half of the reaction's width of 14.
TEST(Anchor, PerClassAndArcSide) {
  Network net;
  Node *a = add_plain_node(net, "A", 9, 100, 50), *b = add_plain_node(net, "B", 9, 300, 50);
  float left, top;
  int hw, hh;
  a->anchor(left, top, hw, hh, kArcReaction);
  EXPECT_FLOAT_EQ(left, 100 - a->width() / 2);
  EXPECT_EQ(hh, a->height() / 2);
  Arque *r = a->add_arc(b, kArcReaction);
  r->x = 190, r->y = 40, r->start_x = 150, r->start_y = 51, r->end_x = 250, r->end_y = 52;
  r->anchor(left, top, hw, hh, kArcSubstrate);
  EXPECT_EQ(left, 150);
  EXPECT_EQ(hw, 0);
  r->anchor(left, top, hw, hh, kArcReversibleProduct);
  EXPECT_EQ(left, 250);
  EXPECT_EQ(top, 52);
  r->anchor(left, top, hw, hh, kArcCatalysis);
  EXPECT_EQ(left, 190);
  EXPECT_EQ(hw, 7);
  EXPECT_EQ(hh, 7);
  EXPECT_EQ(r->width(), 14);
  Arque *s = b->add_arc(r, kArcProduct);
  // An arc whose destination is a reaction arc reports a height of 0.
  EXPECT_EQ(s->height(), 0);
}

// Fogging a reaction also fogs the arcs acting on it and their labels. It also fogs any node whose
// every arc is now foggy, so a and e go foggy, while b still has the clear arc bc.
TEST(Fog, ArcFogReachesNodesWhoseArcsAreAllFoggy) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B"), *c = add_plain_node(net, "C"),
       *lone = add_plain_node(net, "L");
  Arque *ab = a->add_arc(b, kArcReaction);
  Arque *bc = b->add_arc(c, kArcReaction);
  Node *e = add_plain_node(net, "E");
  Arque *cat = e->add_arc(ab, kArcCatalysis);
  cat->set_label("K");
  ab->set_foggy(true);
  EXPECT_TRUE(ab->foggy);
  EXPECT_TRUE(cat->foggy);  // arcs acting on the reaction go with it
  // Either the label line or its first glyph may carry the fog flag.
  EXPECT_TRUE(cat->label->foggy || static_cast<Line *>(cat->label.get())->child(0)->foggy);
  EXPECT_TRUE(a->foggy);   // its only arc is foggy
  EXPECT_TRUE(e->foggy);   // likewise
  EXPECT_FALSE(b->foggy);  // bc is clear
  EXPECT_FALSE(c->foggy);
  lone->set_foggy(true);

  // Clearing one arc clears every node that has an arc and every arc; a node without arcs stays.
  b->set_foggy(true);
  EXPECT_TRUE(bc->foggy);
  EXPECT_TRUE(c->foggy);
  // Clearing a single arc clears the whole connected set here. lone has no arcs and was fogged on
  // its own, so it keeps its flag.
  bc->set_foggy(false);
  for (Node *n : {a, b, c, e}) EXPECT_FALSE(n->foggy);
  for (Arque *arc : {ab, bc, cat}) EXPECT_FALSE(arc->foggy);
  EXPECT_TRUE(lone->foggy);

  // The network passes fog to every node but keeps its own flag false.
  net.set_foggy(true);
  for (Node *n : net.nodes()) EXPECT_TRUE(n->foggy);
  EXPECT_FALSE(net.foggy);
  EXPECT_NETWORK_SOUND(net);
}

// Copying a node copies its data but not its arcs or selection. The copy names the same owner but
// is not in the network's array (home is null). It keeps the compartment and gets its own label
// and residue, parented to the copy.
TEST(Copies, NodeArcAndCompartment) {
  Network net;
  Compart *comp = net.add_compartment(kCompartEllipse, 0, 0, 200, 100);
  Node *a = add_plain_node(net, "A", 13, 10, 20);
  a->set_residue("P");
  a->user_data = "5 uM";
  a->display = 1;
  a->selected = 1;
  a->set_compartment(comp);
  Node *b = add_plain_node(net, "B");
  a->add_arc(b, kArcReaction);
  // A stack copy that is destroyed at the end of the test, separate from the network's own nodes.
  Node copy(*a);
  EXPECT_EQ(copy.arc_count(), 0);
  EXPECT_EQ(copy.selected, 0);
  EXPECT_EQ(copy.owner(), &net);
  EXPECT_EQ(copy.home(), nullptr);
  EXPECT_EQ(copy.compartment(), comp);
  EXPECT_EQ(copy.user_data, "5 uM");
  EXPECT_EQ(copy.display, 1);
  EXPECT_EQ(copy.type, 13u);
  EXPECT_NE(copy.label.get(), a->label.get());
  EXPECT_EQ(copy.label->parent, &copy);
  EXPECT_EQ(copy.residue->parent, &copy);
  EXPECT_TRUE(copy.label->equals(a->label.get()));

  Arque *arc = a->arcs()[0];
  arc->set_label("K_{m}");
  // parse_line leaves the parent unset, so it is set here to satisfy the checker's parent rule.
  arc->src_stoichiometry = parse_line("2");
  arc->src_stoichiometry->parent = arc;
  arc->parallel = 2;
  arc->end_x = 33;
  // Cloning onto b makes b the source and parent. It resets parallel to 0 and end_x to -1, and
  // leaves the copy unlinked. The copy's label and stoichiometry are deep copies parented to it.
  std::unique_ptr<Arque> arc_copy(static_cast<Arque *>(arc->clone(b)));
  EXPECT_EQ(arc_copy->source(), b);
  EXPECT_EQ(arc_copy->parent, b);
  EXPECT_EQ(arc_copy->destination(), b);
  EXPECT_EQ(arc_copy->parallel, 0);
  EXPECT_EQ(arc_copy->end_x, -1.0f);
  EXPECT_FALSE(arc_copy->linked());
  EXPECT_EQ(arc_copy->label->parent, arc_copy.get());
  EXPECT_EQ(plain(arc_copy->src_stoichiometry), "2");
  // An unlinked copy is not registered in its destination's incoming list, so b still lists only
  // the original arc.
  EXPECT_EQ(b->incoming().size(), 1u);  // the copy is in no array

  // Editing the label of a compartment's copy leaves the original's label alone.
  std::unique_ptr<Compart> comp_copy(static_cast<Compart *>(comp->clone(&net)));
  EXPECT_EQ(comp_copy->network(), &net);
  EXPECT_EQ(comp_copy->home(), nullptr);
  EXPECT_EQ(comp_copy->width(), 200);
  static_cast<Line *>(comp_copy->label.get())->replace(0, -1, "Edited", 6, 255);
  EXPECT_EQ(plain(comp->label), "Default");
  EXPECT_EQ(plain(comp_copy->label), "Edited");
  EXPECT_NETWORK_SOUND(net);
}

// Deleting b takes the two arcs from a to b and the catalysis arc acting on one of them. a's three
// remaining arcs keep their relative order, and d is left with no arcs.
TEST(Destruction, NodeWithSeveralIncomingArcsOfOneNode) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B"), *c = add_plain_node(net, "C");
  Arque *keep1 = a->add_arc(c, kArcReaction);
  a->add_arc(b, kArcReaction);
  Arque *keep2 = a->add_arc(c, kArcCatalysis);
  a->add_arc(b, kArcInhibition);
  Arque *keep3 = a->add_arc(c, kArcActivation);
  Arque *gone = a->arcs()[1];
  Node *d = add_plain_node(net, "D");
  d->add_arc(gone, kArcCatalysis);  // acts on an arc that goes with b
  delete b;
  ASSERT_EQ(a->arc_count(), 3);
  EXPECT_EQ(a->arcs()[0], keep1);
  EXPECT_EQ(a->arcs()[1], keep2);
  EXPECT_EQ(a->arcs()[2], keep3);
  EXPECT_EQ(d->arc_count(), 0);
  EXPECT_EQ(net.node_count(), 3);
  EXPECT_NETWORK_SOUND(net);
}

// Counts the elements that are destroyed.
int destroyed = 0;
// Each counting subclass bumps destroyed in its destructor, so the test can count how many
// elements the network deletes.
struct CountingNode : Node {
  CountingNode() : Node(9, 7) {}
  ~CountingNode() override { ++destroyed; }
};
struct CountingArc : Arque {
  CountingArc(Node *s, GraphBase *d, std::uint32_t t) : Arque(s, d, t) {}
  ~CountingArc() override { ++destroyed; }
};
struct CountingCompart : Compart {
  explicit CountingCompart(Network *n) : Compart(n, kCompartRectangle, 0, 0, 10, 10) {}
  ~CountingCompart() override { ++destroyed; }
};

// Leaving the scope destroys the network. It must delete 3 compartments, 5 nodes and 5 arcs,
// including arcs aimed at a reaction and a self-loop, for 13 in all.
TEST(Destruction, NetworkDeletesEveryElement) {
  destroyed = 0;
  {
    Network net;
    for (int i = 0; i < 3; ++i) net.append_compartment(new CountingCompart(&net));
    std::vector<Node *> nodes;
    for (int i = 0; i < 5; ++i) {
      nodes.push_back(new CountingNode);
      net.add_node(nodes.back());
    }
    auto arc = [](Node *s, GraphBase *d, std::uint32_t t) {
      // The arc is built directly and appended to its source so that it can be a CountingArc;
      // add_arc picks the class itself.
      Arque *a = new CountingArc(s, d, t);
      s->append_arc(a);
      return a;
    };
    Arque *r = arc(nodes[0], nodes[1], kArcReaction);
    arc(nodes[2], r, kArcSubstrate);
    arc(nodes[3], r, kArcCatalysis);
    arc(nodes[4], nodes[0], kArcInhibition);
    arc(nodes[1], nodes[1], kArcInfluence);
    for (Node *n : nodes) n->set_compartment(net.compartments()[0]);
    EXPECT_NETWORK_SOUND(net);
  }
  EXPECT_EQ(destroyed, 3 + 5 + 5);
}

// Networks compare by their nodes' labels only: node types are ignored, and a non-network argument
// is unequal. A node without a label does not match a labelled one.
TEST(NetworkEquals, ByNodeLabels) {
  Network empty1, empty2;
  EXPECT_TRUE(empty1.equals(&empty2));
  Line line("x", 6, 0);
  EXPECT_FALSE(empty1.equals(&line));
  Network a, b;
  add_plain_node(a, "A");
  add_plain_node(a, "B");
  add_plain_node(b, "A");
  EXPECT_FALSE(a.equals(&b));
  Node *second = add_plain_node(b, "B", kNodeGene);
  EXPECT_TRUE(a.equals(&b));  // labels only
  second->set_label("C");
  EXPECT_FALSE(a.equals(&b));
  second->label.reset();
  EXPECT_FALSE(a.equals(&b));
}

// An empty network measures 0 by 0. Otherwise its width reaches the farthest edge: node A's right
// side at 100 plus half its width, beyond the compartment's 60. Then it reaches the arc label
// placed at label_x 400 with offset 5, as the expected sum shows.
TEST(NetworkSize, AsLabelElement) {
  Network net;
  EXPECT_EQ(net.width(), 0);
  EXPECT_EQ(net.height(), 0);
  Node *n = add_plain_node(net, "A", 9, 100, 40);
  Compart *c = net.add_compartment(kCompartRectangle, 10, 5, 50, 20);
  (void)c;
  EXPECT_FLOAT_EQ(net.width(), 100 + n->width() / 2);
  EXPECT_EQ(net.height(), static_cast<int>(40 + n->height() / 2));
  Node *m = add_plain_node(net, "B", 9, 0, 0);
  Arque *arc = m->add_arc(n, kArcReaction);
  arc->set_label("LABEL");
  arc->label_x = 400;
  arc->label->x = 5;
  EXPECT_FLOAT_EQ(net.width(), 400 - 2 + 5 + arc->label->width());
  int h = net.height();
  // align splits the height between ascent and descent. Align 0 puts all of it above the baseline,
  // 1 splits it in half through the cached values that set_align fills, and 2 puts all of it
  // below.
  net.align = 0;
  EXPECT_EQ(net.ascent(), h);
  EXPECT_EQ(net.descent(), 0);
  net.set_align(1, false);
  EXPECT_EQ(net.cached_ascent, h / 2);
  EXPECT_EQ(net.cached_descent, h / 2);
  net.set_align(2, false);
  EXPECT_EQ(net.ascent(), 0);
  EXPECT_EQ(net.descent(), h);
}

}  // namespace
