// Automatic node alignment: side reactants on their fan, snapping onto a linked node's line, and the
// origin re-based to the content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/network.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

constexpr double kPi = 3.1415926536;

// A horizontal reaction A -> B (angle 0) whose length decides the fan radius.
struct FanReaction {
  Network net;
  Node *a, *b;
  Arque *r;
  explicit FanReaction(float b_x, float b_y = 0) {
    a = add_plain_node(net, "A", kNodeProtein | kNodeBorder, 0, 0);
    b = add_plain_node(net, "B", kNodeProtein | kNodeBorder, b_x, b_y);
    r = a->add_arc(b, kArcReaction);
  }
  Node *side(const char *name, std::uint32_t arc_type, float x, float y, std::uint32_t type = 9) {
    Node *n = add_plain_node(net, name, type, x, y);
    n->add_arc(r, arc_type);
    return n;
  }
  void layout() { net.draw(0, 0, false); }
};

// Where the node must land: its arc's end P plus radius r at angle phi (degrees) turned by the
// reaction's angle, plus the half-unit of the move.
void expect_at(const Node &n, double px, double py, double radius, double phi, const std::string &what) {
  const double theta = phi * kPi / 180;
  EXPECT_NEAR(n.x, px + radius * std::cos(theta) + 0.5, 1e-3) << what;
  EXPECT_NEAR(n.y, py + radius * std::sin(theta) + 0.5, 1e-3) << what;
}

TEST(AlignSide, SubstratesOfAShortReactionFillTheFan) {
  FanReaction rx(150);  // start point less than 75 from the reaction's start: r = 50, s = 0
  Node *s1 = rx.side("S", kArcSubstrate, 100, 60);
  Node *s2 = rx.side("T", kArcSubstrate, 60, 80);
  rx.layout();
  ASSERT_EQ(rx.r->angle, 0);
  Arque *a1 = s1->arcs()[0];
  const double px = a1->x2, py = a1->y2;
  ASSERT_LT(std::hypot(rx.r->x1 - px, rx.r->y1 - py) / 1.5, 50);
  EXPECT_TRUE(s1->align(false, true));
  // Below the line, the arc points up-left (da > 180): 180 - 45 = 135 degrees, down and to the left.
  expect_at(*s1, px, py, 50, 135, "first substrate");
  EXPECT_TRUE(s2->align(false, true));
  // The first place is taken: the next fan angle at radius 75.
  expect_at(*s2, px, py, 75, 110, "second substrate");
  // Aligning again leaves a node that already stands at its place.
  const float x1 = s1->x, y1 = s1->y;
  rx.net.set_layout_dirty(false);
  EXPECT_TRUE(s1->align(false, true));
  EXPECT_EQ(s1->x, x1);
  EXPECT_EQ(s1->y, y1);
  EXPECT_FALSE(rx.net.layout_dirty());
  EXPECT_NETWORK_SOUND(rx.net);
}

TEST(AlignSide, DistantReactionStartClampsTheRadius) {
  FanReaction rx(450);  // the start point lies about 190 units from the reaction's start: r = 100, s = 20
  Node *below = rx.side("S", kArcSubstrate, 200, 60);
  Node *above = rx.side("T", kArcSubstrate, 200, -60);
  rx.layout();
  const double px = below->arcs()[0]->x2, py = below->arcs()[0]->y2;
  ASSERT_GT(std::hypot(rx.r->x1 - px, rx.r->y1 - py) / 1.5, 100);
  below->align(false, true);
  above->align(false, true);
  // 25 degrees off the backward direction of the reaction, on each node's own side.
  expect_at(*below, px, py, 100, 155, "below");
  expect_at(*above, px, py, 100, 205, "above");
}

TEST(AlignSide, ProductsFanOutForward) {
  FanReaction rx(150);
  Node *p = rx.side("P", kArcProduct, 100, 60);
  rx.layout();
  Arque *a = p->arcs()[0];
  const double px = a->x2, py = a->y2;
  const double q = std::hypot(rx.r->x2 - px, rx.r->y2 - py) / 1.5;
  ASSERT_LT(q, 50);
  p->align(false, true);
  // da > 180 (the arc points up-left): phi = b = 45, down and to the right of the end.
  expect_at(*p, px, py, 50, 45, "product");
}

TEST(AlignSide, FullFanKeepsTheLastPlaceTried) {
  FanReaction rx(150);
  Node *nodes[6];
  for (int i = 0; i < 6; ++i) nodes[i] = rx.side("S", kArcSubstrate, 100 + i, 60 + i);
  rx.layout();
  const double px = nodes[0]->arcs()[0]->x2, py = nodes[0]->arcs()[0]->y2;
  for (Node *n : nodes) n->align(false, true);
  const double radius[5] = {50, 75, 100, 125, 150}, phi[5] = {135, 110, 90, 70, 50};
  for (int i = 0; i < 5; ++i) expect_at(*nodes[i], px, py, radius[i], phi[i], "place " + std::to_string(i));
  // The sixth finds all five taken and takes the fifth place too.
  expect_at(*nodes[5], px, py, 150, 50, "sixth");
}

TEST(AlignSide, CatalystsGoBesideTheirArcEnd) {
  struct Row {
    const char *what;
    float b_x, b_y;  // B's place: horizontal or vertical reaction
    float e_x, e_y;  // the catalyst's place
    double phi;      // the side angle, turned by the reaction's angle
    bool use_width;  // distance half width + 20 instead of 30
  } rows[] = {
      {"horizontal reaction, catalyst above", 200, 0, 100, -80, 270, false},
      {"horizontal reaction, catalyst below", 200, 0, 100, 80, 90, false},
      {"vertical reaction, catalyst left", 0, 200, -100, 100, 90, true},
      {"vertical reaction, catalyst right", 0, 200, 100, 100, 270, true},
  };
  for (const Row &row : rows) {
    FanReaction rx(row.b_x, row.b_y);
    Node *e = rx.side("Enzyme", kArcCatalysis, row.e_x, row.e_y);
    rx.layout();
    Arque *a = e->arcs()[0];
    const double px = a->x2, py = a->y2;
    const double d = row.use_width ? e->width() / 2 + 20 : 30;
    EXPECT_TRUE(e->align(false, true)) << row.what;
    // The reaction runs between the anchors' centres (half widths truncated): near 0 or 90 degrees.
    ASSERT_NEAR(rx.r->angle, row.b_x ? 0 : 90, 1) << row.what;
    expect_at(*e, px, py, d, row.phi + rx.r->angle, row.what);
  }
}

TEST(AlignSnap, SnappingTable) {
  struct Row {
    const char *what;
    std::uint32_t type;
    float dx, dy;  // from the linked node
    bool snap;
    bool answer;
    float end_dx, end_dy;
  } rows[] = {
      {"20 right, 100 below: same x", kNodeGene | kNodeBorder, 20, 100, true, true, 0, 100},
      {"40 right, 10 below: same y", kNodeGene | kNodeBorder, 40, 10, true, true, 40, 0},
      {"20 right, 10 below: same x only", kNodeGene | kNodeBorder, 20, 10, true, true, 0, 10},
      {"on the same horizontal line: x stays", kNodeGene | kNodeBorder, 20, 0, true, false, 20, 0},
      {"less than one unit off: stays", kNodeGene | kNodeBorder, 0.5f, 100, true, false, 0.5f, 100},
      {"more than 32 off on both axes: stays", kNodeGene | kNodeBorder, 40, 40, true, false, 40, 40},
      {"without snap: stays", kNodeGene | kNodeBorder, 20, 100, false, false, 20, 100},
      {"bordered receptor never snaps", kNodeReceptor | kNodeBorder, 20, 100, true, false, 20, 100},
      {"shared bordered receptor never snaps", kNodeReceptor | kNodeBorder | kNodeShared, 20, 100, true,
       false, 20, 100},
      {"unbordered receptor snaps", kNodeReceptor, 20, 100, true, true, 0, 100},
      {"plain text node snaps", kNodePlain, -20, -100, true, true, 0, -100},
  };
  for (bool incoming : {false, true})
    for (const Row &row : rows) {
      Network net;
      Node *m = add_plain_node(net, "M", kNodeProtein | kNodeBorder, 300, 300);
      Node *n = add_plain_node(net, "N", row.type, 300 + row.dx, 300 + row.dy);
      // The link may run either way: the other end is the partner's centre.
      if (incoming)
        m->add_arc(n, kArcActivation);
      else
        n->add_arc(m, kArcActivation);
      net.draw(0, 0, false);
      const std::string what = std::string(row.what) + (incoming ? " (arc to it)" : " (arc from it)");
      EXPECT_EQ(n->align(false, row.snap), row.answer) << what;
      EXPECT_FLOAT_EQ(n->x, 300 + row.end_dx) << what;
      EXPECT_FLOAT_EQ(n->y, 300 + row.end_dy) << what;
      EXPECT_FLOAT_EQ(m->x, 300) << what;
    }
}

TEST(AlignSnap, ArcsOntoReactionsUseTheirDrawnEnd) {
  // A node whose arc ends on a reaction snaps toward the arc's own drawn end, and the arc follows.
  FanReaction rx(300);
  Node *g = rx.side("G", kArcActivation, 170, 100, kNodeGene | kNodeBorder);
  rx.layout();
  Arque *a = g->arcs()[0];
  ASSERT_LT(std::fabs(a->x2 - g->x), 32);
  ASSERT_GT(std::fabs(a->x2 - g->x), 1);
  EXPECT_TRUE(g->align(true, true));
  // Each sweep moves the node under the arc's end, which then moves closer to the handle's centre;
  // the sweeps stop once the end lies less than a unit to the side.
  EXPECT_LT(std::fabs(a->x2 - g->x), 1);
  EXPECT_FLOAT_EQ(g->y, 100);
  // The arcs were re-placed after the move.
  const float x2 = a->x2;
  a->compute_geometry();
  EXPECT_EQ(a->x2, x2);
}

TEST(AlignAll, PassesAndAnswer) {
  FanReaction rx(150);
  Node *s = rx.side("S", kArcSubstrate, 100, 60);
  Node *n = add_plain_node(rx.net, "N", kNodeGene | kNodeBorder, 20, 100);  // 20 right of and below A
  n->add_arc(rx.a, kArcActivation);
  rx.layout();
  EXPECT_TRUE(rx.net.align_all());
  // A comes first in the array: it goes straight above N.
  EXPECT_FLOAT_EQ(rx.a->x, 20);
  EXPECT_FLOAT_EQ(n->x, 20);
  // The side reactant answers true every pass; its place is stable.
  const float sx = s->x, sy = s->y;
  EXPECT_TRUE(rx.net.align_all());
  EXPECT_FLOAT_EQ(s->x, sx);
  EXPECT_FLOAT_EQ(s->y, sy);
  // Every arc was re-placed after the last pass: the substrate ends at the reaction's start point.
  EXPECT_FLOAT_EQ(s->arcs()[0]->x2, rx.r->start_x);
  EXPECT_NETWORK_SOUND(rx.net);

  // Without side reactants a tidy network answers false.
  Network plain;
  Node *p = add_plain_node(plain, "P", kNodeGene | kNodeBorder, 0, 0);
  Node *q = add_plain_node(plain, "Q", kNodeGene | kNodeBorder, 10, 200);
  p->add_arc(q, kArcActivation);
  plain.draw(0, 0, false);
  EXPECT_TRUE(plain.align_all());
  EXPECT_FALSE(plain.align_all());
  EXPECT_FALSE(Network().align_all());
}

TEST(NormaliseOrigin, ShiftsContentToTheEdge) {
  Network net;
  Node *n = add_plain_node(net, "N", kNodeGene | kNodeBorder, 0, 300);
  n->x = 30 + n->width() / 2;  // the box starts at x 30
  Node *m = add_plain_node(net, "M", kNodeGene | kNodeBorder, 400, 500);
  net.x = 8;
  net.y = 8;
  const float top = 300 - static_cast<float>(n->height() / 2);
  net.normalise_origin();
  EXPECT_FLOAT_EQ(n->x - n->width() / 2, 5);
  EXPECT_FLOAT_EQ(m->x, 400 - 25);
  EXPECT_FLOAT_EQ(net.x, 8 + 25);
  // Vertically the top box edge also moves to 5.
  EXPECT_FLOAT_EQ(n->y - static_cast<float>(n->height() / 2), 5);
  EXPECT_FLOAT_EQ(net.y, 8 + (top - 5));

  // Content left of and above 0 comes back to 0 (box edges minus 5), compartments included.
  Compart *c = net.add_compartment(kCompartRectangle, -50, 20, 100, 100);
  net.set_layout_dirty(false);
  net.normalise_origin();
  EXPECT_FLOAT_EQ(c->x, 0);
  EXPECT_TRUE(net.layout_dirty());
  EXPECT_FLOAT_EQ(net.x, 8 + 25 - 50);

  Network empty;
  empty.x = 3;
  empty.normalise_origin();
  EXPECT_EQ(empty.x, 3);
  EXPECT_EQ(empty.y, 0);
}

}  // namespace

namespace {

// The plain passes: every node of every pass, every arc re-placed after each pass (reaction-like
// arcs first), until a pass answers false, at most 5 passes.
bool align_all_plainly(Network &net) {
  bool any = false;
  for (int pass = 0; pass < 5; ++pass) {
    bool answered = false;
    for (Node *node : net.nodes())
      if (node->align(false, true)) answered = true;
    for (bool reactions : {true, false})
      for (Node *node : net.nodes())
        for (Arque *arc : node->arcs())
          if (arc_reaction_like(arc->type) == reactions) arc->place_labels(0, 0);
    any = any || answered;
    if (!answered) break;
  }
  return any;
}

TEST(AlignAll, SameResultAsThePlainPasses) {
  // Random reactions with side reactants, modifiers, twins and node-to-node links, jittered so that
  // nodes snap and fans fill.
  std::srand(4321);
  auto r = [](int range) { return static_cast<float>(std::rand() % range); };
  for (int round = 0; round < 40; ++round) {
    Network net;
    std::vector<Node *> hubs;
    const int reactions = 3 + round % 5;
    for (int i = 0; i < reactions; ++i) {
      const float ox = r(600), oy = r(600);
      Node *a = add_plain_node(net, "A", 9, ox, oy);
      Node *b = add_plain_node(net, "B", 9, ox + 60 + r(200), oy + r(60) - 30);
      Arque *reaction = a->add_arc(b, i % 3 == 0 ? kArcReversibleReaction : kArcReaction);
      const std::uint32_t sides[] = {kArcSubstrate,  kArcProduct,   kArcCatalysis,          kArcInhibition,
                                     kArcActivation, kArcInfluence, kArcReversibleSubstrate};
      for (int k = 0; k < 2 + round % 4; ++k)
        add_plain_node(net, "S", k % 2 ? 13 : 9, ox + r(150), oy + r(150) - 75)
            ->add_arc(reaction, sides[(i + k) % 7]);
      hubs.push_back(a);
      hubs.push_back(b);
    }
    for (std::size_t i = 0; i + 1 < hubs.size(); i += 3) hubs[i]->add_arc(hubs[i + 1], kArcActivation);
    if (hubs.size() > 3) hubs[3]->add_arc(hubs[2], kArcActivation);  // twins with the link above
    Node *loose = add_plain_node(net, "G", 5, hubs[0]->x + 10 + r(20), hubs[0]->y + 100);
    loose->add_arc(hubs[0], kArcActivation);

    Network copy(net);
    ASSERT_EQ(copy.node_count(), net.node_count());
    net.set_layout_dirty();
    copy.set_layout_dirty();
    net.draw(0, 0, false);
    copy.draw(0, 0, false);
    net.set_layout_dirty(false);
    const bool expected = align_all_plainly(net);
    copy.set_layout_dirty(round % 2 != 0);  // both starts: sizes measured, or to be measured
    EXPECT_EQ(copy.align_all(), expected) << "round " << round;
    EXPECT_TRUE(copy.layout_dirty());
    for (int i = 0; i < net.node_count(); ++i) {
      Node *a = net.nodes()[i], *b = copy.nodes()[i];
      ASSERT_EQ(a->x, b->x) << "round " << round << " node " << i;
      ASSERT_EQ(a->y, b->y) << "round " << round << " node " << i;
      ASSERT_EQ(a->arc_count(), b->arc_count());
      for (int j = 0; j < a->arc_count(); ++j) {
        Arque *p = a->arcs()[j], *q = b->arcs()[j];
        EXPECT_EQ(p->x1, q->x1);
        EXPECT_EQ(p->y2, q->y2) << "round " << round << " node " << i << " arc " << j;
        EXPECT_EQ(p->angle, q->angle);
        EXPECT_EQ(p->parallel, q->parallel);
        EXPECT_EQ(p->label_x, q->label_x);
      }
    }
    EXPECT_NETWORK_SOUND(copy);
  }
}

}  // namespace
