// Network structure operations: linking, unlinking, detaching, fusing, duplicating, ids, traversal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/network.h"
#include "document/std_char.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

TEST(AddRemove, ArraysStayContiguous) {
  Network net;
  Node *a = add_plain_node(net, "A");
  EXPECT_TRUE(net.layout_dirty());
  EXPECT_EQ(a->owner(), &net);
  Node *b = add_plain_node(net, "B"), *c = add_plain_node(net, "C");
  net.remove_node(b);
  ASSERT_EQ(net.node_count(), 2);
  EXPECT_EQ(net.nodes()[1], c);
  EXPECT_EQ(c->index(), 1);
  EXPECT_FALSE(net.contains(b));
  EXPECT_EQ(b->home(), nullptr);
  net.remove_node(b);  // not there: ignored
  EXPECT_EQ(net.node_count(), 2);
  net.add_node(b);  // back at the end
  EXPECT_EQ(net.nodes()[2], b);
  net.add_node(b);  // already there
  EXPECT_EQ(net.node_count(), 3);
  EXPECT_NETWORK_SOUND(net);

  Compart *x = net.add_compartment(kCompartRectangle, 0, 0, 10, 10);
  net.remove_compartment(x);
  EXPECT_EQ(net.comp_count(), 0);
  EXPECT_EQ(net.compartments().capacity(), 0u);  // released when empty
  EXPECT_FALSE(net.contains(x));
  delete x;
  EXPECT_NETWORK_SOUND(net);
}

// A reaction A -> B with a substrate and a product side arc of S and a catalysis arc of E.
struct ActedReaction {
  Network net;
  Node *a, *b, *s, *e;
  Arque *r, *side_in, *side_out, *cat;
  ActedReaction() {
    a = add_plain_node(net, "A", 9, 0, 0);
    b = add_plain_node(net, "B", 9, 200, 0);
    s = add_plain_node(net, "S", 13, 100, 100);
    e = add_plain_node(net, "E", 9, 100, -100);
    r = a->add_arc(b, kArcReaction);
    side_in = s->add_arc(r, kArcSubstrate);
    side_out = s->add_arc(r, kArcProduct);
    cat = e->add_arc(r, kArcCatalysis);
  }
};

TEST(Unlink, TakesTheArcsActingOnAReaction) {
  ActedReaction x;
  x.r->unlink();
  for (Arque *arc : {x.r, x.side_in, x.side_out, x.cat}) {
    EXPECT_TRUE(arc->removed);
    EXPECT_FALSE(x.net.contains(arc));
  }
  EXPECT_EQ(x.a->arc_count(), 0);
  EXPECT_EQ(x.s->arc_count(), 0);
  EXPECT_EQ(x.e->arc_count(), 0);
  EXPECT_TRUE(x.b->incoming().empty());
  x.r->unlink();  // twice: nothing more
  EXPECT_NETWORK_SOUND(x.net);
  delete x.r;  // frees the three arcs taken along (the leak checker watches)
  EXPECT_NETWORK_SOUND(x.net);
}

TEST(Unlink, RemoveDeletesAndResetsTheTwin) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B");
  Arque *one = a->add_arc(b, kArcReaction), *two = a->add_arc(b, kArcReaction);
  Arque *back = b->add_arc(a, kArcReaction);
  one->parallel = -2;
  two->parallel = 2;
  back->parallel = 1;
  two->remove();
  EXPECT_EQ(one->parallel, 0);
  EXPECT_EQ(back->parallel, 0);
  EXPECT_EQ(a->arc_count(), 1);
  ActedReaction x;
  x.r->remove();
  EXPECT_EQ(x.s->arc_count(), 0);
  EXPECT_EQ(x.e->arc_count(), 0);
  EXPECT_NETWORK_SOUND(x.net);
  EXPECT_NETWORK_SOUND(net);
}

// A hub: one catalyst acting on many reactions. Its arcs leave its array from the middle, are
// replaced and put back in id order, and each still knows its place; a whole network with a hub is
// freed whichever of its nodes goes first.
TEST(Unlink, AHubsArcsKeepTheirPlacesAsOthersLeave) {
  Network net;
  Node *hub = add_plain_node(net, "H");
  std::vector<Node *> sources;
  std::vector<Arque *> acting;
  for (int i = 0; i < 40; ++i) {
    Node *from = add_plain_node(net, ("S" + std::to_string(i)).c_str()),
         *to = add_plain_node(net, ("P" + std::to_string(i)).c_str());
    sources.push_back(from);
    acting.push_back(hub->add_arc(from->add_arc(to, kArcReaction), kArcCatalysis));
  }
  EXPECT_NETWORK_SOUND(net);
  // Every third reaction goes with its source: the hub's arc onto it leaves the hub's array.
  for (std::size_t i = 0; i < sources.size(); i += 3) delete sources[i];
  EXPECT_EQ(hub->arc_count(), 26);
  EXPECT_NETWORK_SOUND(net);
  Arque *middle = hub->arcs()[10];
  Arque *twin = new Arque(hub, middle->destination(), kArcInhibition);
  ASSERT_TRUE(hub->replace_arc(middle, twin));
  EXPECT_EQ(hub->arc_position(twin), 10);
  EXPECT_EQ(hub->arc_position(middle), -1);
  delete middle;
  EXPECT_NETWORK_SOUND(net);
  // Ids in reverse order: sorting reverses the array.
  for (int k = 0; k < hub->arc_count(); ++k) hub->arcs()[static_cast<std::size_t>(k)]->set_id(1000 - k);
  Arque *first = hub->arcs().front();
  hub->sort_arcs_by_id();
  EXPECT_EQ(hub->arcs().back(), first);
  EXPECT_EQ(hub->arc_position(first), hub->arc_count() - 1);
  EXPECT_NETWORK_SOUND(net);
  // An arc of another node is nowhere in the hub's array.
  EXPECT_EQ(hub->arc_position(sources[1]->arcs().front()), -1);
  EXPECT_EQ(hub->arc_position(nullptr), -1);
}

TEST(Unlink, ANetworkWithAHubIsFreedWhicheverNodeGoesFirst) {
  for (bool hub_first : {true, false}) {
    auto net = std::make_unique<Network>();
    Node *hub = nullptr;
    if (hub_first) hub = add_plain_node(*net, "H");
    std::vector<Arque *> reactions;
    for (int i = 0; i < 30; ++i) {
      Node *from = add_plain_node(*net, ("S" + std::to_string(i)).c_str()),
           *to = add_plain_node(*net, ("P" + std::to_string(i)).c_str());
      reactions.push_back(from->add_arc(to, kArcReaction));
    }
    if (!hub_first) hub = add_plain_node(*net, "H");
    for (Arque *reaction : reactions) {
      hub->add_arc(reaction, kArcCatalysis);
      hub->add_arc(reaction, kArcInhibition)->parallel = 1;
    }
    EXPECT_NETWORK_SOUND(*net);
    net.reset();  // the leak checker and the address checker watch
  }
}

TEST(Detach, Preconditions) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B"), *c = add_plain_node(net, "C"),
       *m = add_plain_node(net, "M");
  Arque *r = a->add_arc(b, kArcReaction);
  EXPECT_FALSE(r->can_detach(b));  // destination without other links
  b->add_arc(c, kArcInhibition);
  EXPECT_TRUE(r->can_detach(b));   // one outgoing arc of its own
  EXPECT_FALSE(r->can_detach(a));  // its own arc needs a second link
  c->add_arc(a, kArcInfluence);
  EXPECT_TRUE(r->can_detach(a));  // another arc ends on it
  m->add_arc(r, kArcCatalysis);
  EXPECT_FALSE(r->can_detach(m));
  m->add_arc(c, kArcCatalysis);
  EXPECT_TRUE(r->can_detach(m));
  EXPECT_FALSE(r->can_detach(c));  // not touching the arc
  Arque *t = a->add_arc(c, kArcTransport);
  m->add_arc(t, kArcCatalysis);
  EXPECT_FALSE(t->can_detach(m));  // only reactions count modifiers
}

TEST(Detach, GivesTheArcItsOwnCopy) {
  ActedReaction x;
  Node *other = add_plain_node(x.net, "O");
  x.a->add_arc(other, kArcInhibition);
  x.a->multi_conc = 1;
  x.a->user_data = "3 mM";
  ASSERT_TRUE(x.r->can_detach(x.a));
  x.r->detach(x.a);
  Node *copy = x.net.nodes().back();
  EXPECT_EQ(x.r->source(), copy);
  EXPECT_EQ(copy->x, x.a->x + 10);
  EXPECT_EQ(copy->y, x.a->y + 10);
  EXPECT_EQ(copy->user_data, "3 mM");
  EXPECT_EQ(plain(copy->label), "A");
  EXPECT_EQ(copy->multi_conc, 0);
  ASSERT_EQ(x.a->arc_count(), 1);  // keeps its other arcs
  EXPECT_EQ(x.a->arcs()[0]->destination(), other);
  EXPECT_EQ(x.r->incoming().size(), 3u);  // side arcs and catalysis stay on the reaction
  EXPECT_NETWORK_SOUND(x.net);

  x.r->detach(x.b);  // destination
  EXPECT_EQ(x.r->destination(), x.net.nodes().back());
  x.r->detach(x.e);  // the modifier moves to a copy of E
  EXPECT_EQ(x.cat->source(), x.net.nodes().back());
  EXPECT_EQ(x.e->arc_count(), 0);
  int before = x.net.node_count();
  x.cat->detach(x.s);  // any other arc type: only the copy appears
  EXPECT_EQ(x.net.node_count(), before + 1);
  EXPECT_NETWORK_SOUND(x.net);
}

TEST(MainProduct, SameTypeApartFromShared) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B", kNodeProtein | kNodeBorder | kNodeShared);
  Node *p = add_plain_node(net, "P"), *g = add_plain_node(net, "G", kNodeGene | kNodeBorder);
  Arque *r = a->add_arc(b, kArcReaction);
  r->set_residue("K");
  r->residue->x = 12;
  EXPECT_FALSE(r->set_main_product(g));
  EXPECT_EQ(r->destination(), b);
  EXPECT_TRUE(r->set_main_product(p));
  EXPECT_EQ(r->destination(), p);
  EXPECT_EQ(r->residue->x, 0);
  EXPECT_TRUE(b->incoming().empty());
  Arque *cat = a->add_arc(r, kArcCatalysis);
  EXPECT_FALSE(cat->set_main_product(p));  // not reaction-like
  EXPECT_NETWORK_SOUND(net);
}

TEST(SwapMainReactant, SubstrateSide) {
  ActedReaction x;
  x.r->set_label("Kr");
  x.side_in->set_label("Ks");
  ASSERT_TRUE(x.r->swap_main_reactant(x.s));
  EXPECT_EQ(x.r->source(), x.s);
  EXPECT_EQ(plain(x.r->label), "Ks");
  EXPECT_EQ(x.r->label->parent, x.r);
  ASSERT_EQ(x.a->arc_count(), 1);
  Arque *added = x.a->arcs()[0];
  EXPECT_EQ(added->type, kArcSubstrate);
  EXPECT_EQ(added->destination(), x.r);
  EXPECT_EQ(plain(added->label), "Kr");
  ASSERT_EQ(x.s->arc_count(), 2);
  EXPECT_EQ(x.s->arcs()[0], x.r);  // in the side arc's slot
  EXPECT_EQ(x.s->arcs()[1], x.side_out);
  EXPECT_FALSE(x.net.contains(x.side_in));
  EXPECT_NETWORK_SOUND(x.net);
}

TEST(SwapMainReactant, ProductSideAndRefusals) {
  ActedReaction x;
  x.r->set_residue("Kp");
  ASSERT_TRUE(x.r->swap_main_reactant(x.s));  // first side arc of S is the substrate one
  ActedReaction y;
  y.side_in->remove();
  y.r->set_residue("Kp");
  y.side_out->set_label("Kq");
  ASSERT_TRUE(y.r->swap_main_reactant(y.s));
  EXPECT_EQ(y.r->destination(), y.s);
  EXPECT_EQ(plain(y.r->residue), "Kq");
  EXPECT_EQ(y.s->arc_count(), 0);
  ASSERT_EQ(y.b->arc_count(), 1);
  EXPECT_EQ(y.b->arcs()[0]->type, kArcProduct);
  EXPECT_EQ(plain(y.b->arcs()[0]->label), "Kp");
  EXPECT_FALSE(y.r->swap_main_reactant(y.a));  // no arc of A ends on the reaction
  EXPECT_FALSE(y.r->swap_main_reactant(y.e));  // a catalysis arc is no reactant
  EXPECT_NETWORK_SOUND(x.net);
  EXPECT_NETWORK_SOUND(y.net);
}

TEST(Fuse, Refusals) {
  ActedReaction x;
  Node *f = add_plain_node(x.net, "F"), *g = add_plain_node(x.net, "G");
  Node *e2 = add_plain_node(x.net, "E2");
  e2->add_arc(x.r, kArcCatalysis);
  EXPECT_FALSE(x.net.can_fuse(x.a, x.b));  // linked by an arc
  EXPECT_FALSE(x.net.can_fuse(x.e, x.a));  // modifier of a reaction of which A is a reactant
  EXPECT_FALSE(x.net.can_fuse(x.a, x.e));
  EXPECT_FALSE(x.net.can_fuse(x.e, e2));  // two catalysts of one reaction
  EXPECT_FALSE(x.net.can_fuse(x.a, x.a));
  EXPECT_TRUE(x.net.can_fuse(f, g));
  EXPECT_TRUE(x.net.can_fuse(x.e, f));
  Network other;
  Node *h = add_plain_node(other, "H");
  EXPECT_FALSE(x.net.can_fuse(f, h));
}

TEST(Fuse, MergesArcsAndIncoming) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B");
  Node *c = add_plain_node(net, "C"), *d = add_plain_node(net, "D"), *e = add_plain_node(net, "E");
  Arque *own = a->add_arc(c, kArcInhibition);
  Arque *b1 = b->add_arc(c, kArcReaction), *b2 = b->add_arc(d, kArcActivation),
        *b3 = b->add_arc(e, kArcInfluence);
  Arque *in1 = d->add_arc(b, kArcReaction), *in2 = e->add_arc(b, kArcCatalysis);
  ASSERT_TRUE(net.can_fuse(a, b));
  net.fuse(a, b);
  ASSERT_EQ(a->arc_count(), 4);
  EXPECT_EQ(a->arcs()[0], own);
  EXPECT_EQ(a->arcs()[1], b1);
  EXPECT_EQ(a->arcs()[2], b2);
  EXPECT_EQ(a->arcs()[3], b3);
  EXPECT_EQ(in1->destination(), a);
  EXPECT_EQ(in2->destination(), a);
  EXPECT_EQ(net.node_count(), 4);
  EXPECT_FALSE(net.contains(b));
  EXPECT_NETWORK_SOUND(net);
}

TEST(Duplicate, CopiesNodesAndTheArcsBetweenThem) {
  ActedReaction x;
  Node *sel[3] = {x.a, x.b, x.s};
  x.r->set_label("K");
  x.r->src_stoichiometry = parse_line("2");
  x.r->src_stoichiometry->parent = x.r;
  x.net.duplicate_selection(sel, 3);
  ASSERT_EQ(x.net.node_count(), 7);
  Node *a2 = sel[0], *b2 = sel[1], *s2 = sel[2];
  EXPECT_EQ(plain(a2->label), "A");
  EXPECT_EQ(a2->x, x.a->x + 10);
  ASSERT_EQ(a2->arc_count(), 1);
  Arque *r2 = a2->arcs()[0];
  EXPECT_EQ(r2->destination(), b2);
  EXPECT_EQ(plain(r2->label), "K");
  EXPECT_EQ(r2->src_stoichiometry, nullptr);
  ASSERT_EQ(s2->arc_count(), 2);  // both side arcs onto the copied reaction
  EXPECT_EQ(s2->arcs()[0]->destination(), r2);
  EXPECT_EQ(s2->arcs()[1]->type, kArcProduct);
  EXPECT_EQ(r2->incoming().size(), 2u);  // not the unselected modifier
  for (Node *n : x.net.nodes()) EXPECT_EQ(n->scratch, nullptr);
  for (Arque *arc : x.net.collect_arcs()) EXPECT_EQ(arc->scratch, nullptr);
  EXPECT_NETWORK_SOUND(x.net);
}

TEST(FindId, ScanOrderNestedNetworksAndRenumbering) {
  Network net;
  Compart *comp = net.add_compartment(kCompartRectangle, 0, 0, 10, 10);
  comp->set_id(4);
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B");
  a->set_id(1);
  b->set_id(2);
  Arque *r = a->add_arc(b, kArcReaction);
  r->set_id(3);
  EXPECT_EQ(net.find_id(1), a);
  EXPECT_EQ(net.find_id(3), r);
  EXPECT_EQ(net.find_id(4), comp);
  EXPECT_EQ(net.find_id(99), nullptr);
  // A network standing as a node's label is searched right after that node and its arcs.
  auto *inner = new Network;
  Node *deep = add_plain_node(*inner, "D");
  deep->set_id(7);
  Node *holder = add_plain_node(net, nullptr);
  holder->set_label_element(CharPtr(inner));
  inner->parent = &net;
  EXPECT_EQ(net.find_id(7), deep);
  Arque *into = a->add_arc(deep, kArcCatalysis);  // an outer arc onto a node of the label network
  into->set_id(8);
  EXPECT_EQ(net.find_id(8), into);
  // Duplicates: the first in scan order wins, and the index follows changes.
  comp->set_id(2);
  EXPECT_EQ(net.find_id(2), b);
  b->set_id(5);
  EXPECT_EQ(net.find_id(2), comp);
  EXPECT_EQ(net.find_id(5), b);
  deep->set_id(5);
  EXPECT_EQ(net.find_id(5), b);
  b->set_id(6);
  EXPECT_EQ(net.find_id(5), deep);
  r->remove();
  EXPECT_EQ(net.find_id(3), nullptr);
  net.remove_node(a);
  EXPECT_EQ(net.find_id(1), nullptr);
  EXPECT_EQ(net.find_id(8), nullptr);
  net.add_node(a);
  EXPECT_EQ(net.find_id(8), into);
  EXPECT_NETWORK_SOUND(net);
}

TEST(Queries, SmallOnes) {
  ActedReaction x;
  EXPECT_TRUE(x.net.contains(x.r));
  EXPECT_FALSE(x.net.contains(&x.net));
  EXPECT_EQ(x.net.find_arc(x.a, x.b), x.r);
  EXPECT_EQ(x.net.find_arc(x.b, x.a), nullptr);
  EXPECT_EQ(x.a->count_arcs_to(x.b), 1);
  EXPECT_TRUE(x.s->acts_in_reaction());
  x.side_in->remove();
  EXPECT_FALSE(x.s->acts_in_reaction());  // only a product arc left
  EXPECT_EQ(x.net.node_with_label(x.b->label.get()), x.b);
  Line stranger("B", 6, 0);
  EXPECT_EQ(x.net.node_with_label(&stranger), nullptr);
  std::vector<Arque *> all = x.net.collect_arcs();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], x.r);
  EXPECT_EQ(all[1], x.side_out);
  EXPECT_EQ(all[2], x.cat);
  x.net.translate(5, -5);
  EXPECT_EQ(x.b->x, 205);
  EXPECT_EQ(x.b->y, -5);
  x.net.set_traversal_flags(1);
  for (Node *n : x.net.nodes()) EXPECT_EQ(n->visited, 1);
  x.a->multi_conc = 1;
  x.net.clear_multi_conc();
  EXPECT_EQ(x.a->multi_conc, 0);
}

TEST(SideArcs, ListsInScanOrder) {
  ActedReaction x;
  Node *t = add_plain_node(x.net, "T");
  Arque *in2 = t->add_arc(x.r, kArcReversibleSubstrate);
  std::vector<Arque *> subs, prods;
  ASSERT_TRUE(x.r->side_arcs(subs, prods));
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0], x.side_in);
  EXPECT_EQ(subs[1], in2);
  ASSERT_EQ(prods.size(), 1u);
  EXPECT_EQ(prods[0], x.side_out);
  x.r->type = kArcTransport;
  subs.clear();
  EXPECT_FALSE(x.r->side_arcs(subs, prods));
  EXPECT_TRUE(subs.empty());
  x.r->type = kArcReaction;
  Network plain_net;
  Node *p = add_plain_node(plain_net, "P"), *q = add_plain_node(plain_net, "Q");
  EXPECT_FALSE(p->add_arc(q, kArcReversibleReaction)->side_arcs(subs, prods));
}

TEST(BoundsWithArcs, IncludesModifiersOfItsReactions) {
  ActedReaction x;
  x.r->x1 = 0, x.r->y1 = 0, x.r->x2 = 200, x.r->y2 = 0;
  x.cat->x1 = 100, x.cat->y1 = -100, x.cat->x2 = 100, x.cat->y2 = -500;
  float l, t;
  int r, b;
  x.b->bounds_with_arcs(l, t, r, b);
  EXPECT_FLOAT_EQ(l, -14);  // the reaction's box grew by 14 around a flat line
  EXPECT_FLOAT_EQ(t, -500);
}

TEST(Pathway, FlagsReachableElements) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B"), *c = add_plain_node(net, "C");
  Node *e = add_plain_node(net, "E"), *lone = add_plain_node(net, "L"), *p = add_plain_node(net, "P");
  Arque *ab = a->add_arc(b, kArcReaction);
  Arque *bc = b->add_arc(c, kArcReaction);
  Arque *cat = e->add_arc(bc, kArcCatalysis);
  Arque *prod = p->add_arc(ab, kArcProduct);
  net.flag_pathway(a);
  EXPECT_TRUE(a->visited && b->visited && c->visited);
  EXPECT_TRUE(ab->visited && bc->visited);
  EXPECT_TRUE(e->visited && cat->visited);  // acts on a visited reaction
  EXPECT_TRUE(p->visited);                  // a product arc onto a visited reaction
  EXPECT_FALSE(prod->visited);              // plain product arcs are not walked
  EXPECT_FALSE(lone->visited);
  net.flag_pathway(c);
  EXPECT_FALSE(a->visited);
  EXPECT_TRUE(c->visited);

  // A long chain does not exhaust the stack.
  Network chain;
  Node *first = add_plain_node(chain, "0"), *prev = first;
  for (int i = 1; i < 100000; ++i) {
    Node *next = new Node(9, 7);
    chain.add_node(next);
    prev->add_arc(next, kArcReaction);
    prev = next;
  }
  chain.flag_pathway(first);
  EXPECT_TRUE(prev->visited);
}

TEST(AlignNeighbours, RefusesTooManyReactions) {
  Network net;
  Node *hub = add_plain_node(net, "H");
  for (int i = 0; i < 600; ++i) hub->add_arc(add_plain_node(net, "X", 9, float(i), 0), kArcReaction);
  float x0 = hub->x;
  EXPECT_FALSE(hub->align_neighbours());
  EXPECT_EQ(hub->x, x0);
  Node *alone = add_plain_node(net, "A");
  EXPECT_FALSE(alone->align_neighbours());
}

TEST(ParseLabel, ColourZeroAndSizeConversion) {
  std::uint32_t colour = 0, font = 67;
  bool convert = false;
  std::unique_ptr<Line> line(parse_label("ab", colour, font, convert));
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(line->child(0)->colour, 4u);  // the parser saw colour 4
  EXPECT_EQ(plain_text(*line), "ab");
  colour = 4;
  line.reset(parse_label("<7C>x", colour, font, convert));
  EXPECT_EQ(colour, 7u);
  // With conversion the size index goes through script_size; a label that sets a font ends it.
  colour = 0;
  convert = true;
  font = 70;
  line.reset(parse_label("a", colour, font, convert));
  EXPECT_EQ(line->child(0)->font, script_font(70));
  EXPECT_TRUE(convert);
  EXPECT_EQ(font, 70u);
  line.reset(Network::parse_label("<75F>a", colour, font, convert));
  EXPECT_FALSE(convert);
  EXPECT_EQ(font, 75u);
}

}  // namespace

namespace {

// Two canvases' networks, each laid out and then clean, as a repaint leaves them.
struct TwoNetworks {
  Network one, two;
  Node *one_node, *two_node;
  TwoNetworks() {
    one_node = add_plain_node(one, "A", kNodeProtein | kNodeBorder, 100, 100);
    add_plain_node(one, "B", kNodeProtein | kNodeBorder, 300, 100)->add_arc(one_node, kArcActivation);
    two_node = add_plain_node(two, "C", kNodeProtein | kNodeBorder, 100, 100);
    for (Network *net : {&one, &two}) {
      net->draw(0, 0, false);
      net->set_layout_dirty(false);
    }
  }
};

TEST(LayoutFlag, EachNetworkKeepsItsOwn) {
  struct Case {
    const char *what;
    void (*act)(TwoNetworks &);
  };
  const Case cases[] = {
      {"a node moves", [](TwoNetworks &t) { t.one_node->move_to(150, 120); }},
      {"a node is added", [](TwoNetworks &t) { add_plain_node(t.one, "D"); }},
      {"a label is edited",
       [](TwoNetworks &t) { static_cast<Line &>(*t.one_node->label).replace(0, 0, "xy", 6, 255); }},
      {"a compartment is added",
       [](TwoNetworks &t) { t.one.add_compartment(kCompartRectangle, 0, 0, 50, 50); }},
      {"the network is translated", [](TwoNetworks &t) { t.one.translate(5, 5); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TwoNetworks t;
    // A size the other network cached must hold while only the first changes.
    t.two_node->cached_width = 77;
    c.act(t);
    EXPECT_TRUE(t.one.layout_dirty());
    EXPECT_FALSE(t.two.layout_dirty());
    EXPECT_EQ(t.two_node->width(), 77);
  }
}

TEST(LayoutFlag, AligningOneLeavesTheOthersAlone) {
  TwoNetworks t;
  // The second was edited and waits for its repaint; aligning the first must not clear its flag.
  t.two_node->move_to(120, 110);
  t.one.align_all();
  EXPECT_TRUE(t.two.layout_dirty());
  t.two.align_all();
  t.two.set_layout_dirty(false);
  t.one_node->move_to(150, 130);
  t.two.align_all();
  EXPECT_TRUE(t.one.layout_dirty());
  EXPECT_FALSE(t.two.layout_dirty());
}

TEST(LayoutFlag, ItemsInALabelNetworkShareTheFlagOfTheTop) {
  TwoNetworks t;
  auto inner = std::make_unique<Network>();
  Node *deep = add_plain_node(*inner, "deep");
  Node *holder = add_plain_node(t.one, nullptr);
  inner->parent = &t.one;
  holder->label = CharPtr(inner.release());
  t.one.set_layout_dirty(false);
  EXPECT_FALSE(deep->label->layout_dirty());
  deep->label->set_layout_dirty();
  EXPECT_TRUE(t.one.layout_dirty());
  EXPECT_FALSE(t.two.layout_dirty());
  EXPECT_EQ(deep->label->layout_top(), &t.one);
  // An item of no network keeps a flag of its own.
  CharPtr loose = parse_line("free");
  loose->set_layout_dirty();
  EXPECT_TRUE(loose->layout_dirty());
  EXPECT_FALSE(t.two.layout_dirty());
}

}  // namespace
