// Hit testing: which label character, node, arc or compartment side lies under a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "network_fixtures.h"

using namespace network_test;

namespace {

// Elements laid out apart on a network whose origin is (8, 8): points are given in the parent's
// frame, so every network coordinate below gets 8 added.
class HitTest : public ::testing::Test {
 protected:
  Network net;
  Node *gene, *molecule, *protein, *stated, *under, *over, *fixed;
  Arque *arc, *below_fixed, *slanted;
  Compart *rect, *oval;

  Node *box(std::uint32_t type, float x, float y, float w = 40, float h = 20) {
    Node *node = add_plain_node(net, nullptr, type, x, y);
    node->cached_width = w;
    node->cached_height = h;
    return node;
  }

  void SetUp() override {
    net.x = net.y = 8;
    gene = box(kNodeGene | kNodeBorder, 100, 100);
    molecule = box(kNodeMolecule | kNodeBorder, 300, 100);
    protein = add_plain_node(net, "Pq", kNodeProtein | kNodeBorder, 100, 300);
    stated = add_plain_node(net, "Kinase", kNodeProtein | kNodeBorder, 300, 300);
    stated->set_type(8);  // "With State": the state label "P"
    under = box(kNodeProtein | kNodeBorder, 100, 600);
    over = box(kNodeProtein | kNodeBorder, 120, 600);  // overlaps under, later in the array
    fixed = box(kNodeGene | kNodeBorder, 500, 100);
    fixed->selectable = 0;
    arc = gene->add_arc(molecule, kArcSubstrate);  // y ~ 100, x 120 to 280
    // An arc running under the unselectable gene and under the overlapping proteins.
    Node *left = box(kNodeGene | kNodeBorder, 400, 100), *right = box(kNodeGene | kNodeBorder, 700, 100);
    below_fixed = left->add_arc(right, kArcSubstrate);
    slanted = box(kNodeGene | kNodeBorder, 600, 300)
                  ->add_arc(box(kNodeGene | kNodeBorder, 750, 400), kArcSubstrate);
    box(kNodeGene | kNodeBorder, 0, 600)->add_arc(box(kNodeGene | kNodeBorder, 250, 600), kArcSubstrate);
    rect = net.add_compartment(kCompartRectangle, 0, 800, 200, 100);
    oval = net.add_compartment(kCompartEllipse, 300, 800, 200, 100);
    net.set_layout_dirty(false);
    net.draw(0, 0, false);
  }
  void TearDown() override { show_kinetics = show_stoichiometry = 0; }

  struct Result {
    Char *found = nullptr;
    Line *line = nullptr;
    Char *element = nullptr;
    float x_out = -12345;
  };
  Result at(float x, float y) {
    Result r;
    r.found = net.find(x + 8, y + 8, &r.line, &r.element, &r.x_out);
    return r;
  }
};

TEST_F(HitTest, NodesArcsAndCompartments) {
  Char *label_p = static_cast<Line &>(*protein->label).child(0);
  const float pw = protein->width();
  const int ph = protein->height();
  const float p_left = 100 - pw / 2, p_top = static_cast<float>(300 - ph / 2);
  const float label_base = p_top + protein->label->y;
  const float mid_y = 850;
  struct Row {
    const char *what;
    float x, y;
    Char *found;
    Char *element;
    int handle;  // of the compartment found, else ignored
  } rows[] = {
      {"gene, 3 units left of its box", 77, 100, gene, gene, 0},
      {"gene, 5 units left of its box: nothing", 75, 100, nullptr, nullptr, 0},
      {"gene, 3 units below its box", 100, 113, gene, gene, 0},
      {"molecule centre", 300, 100, molecule, molecule, 0},
      {"molecule ellipse edge + 3", 300 + 23, 100, molecule, molecule, 0},
      {"molecule box corner outside its ellipse", 278, 88, nullptr, nullptr, 0},
      // The slope-2/3 line from (615, 310) to (735, 390); its normal is (-0.5547, 0.83205).
      {"arc, 7 units from its line", 675 - 7 * 0.5547f, 350 + 7 * 0.83205f, slanted, nullptr, 0},
      {"arc, 7.1 units from its line: nothing", 675 - 7.1f * 0.5547f, 350 + 7.1f * 0.83205f, nullptr, nullptr,
       0},
      {"horizontal arc, 3.9 units above: within its widened box", 200, 96.1f, arc, nullptr, 0},
      {"horizontal arc, 5 units above: outside its box", 200, 95, nullptr, nullptr, 0},
      {"label character of a protein", p_left + protein->label->x + 1, label_base - 2, label_p, protein, 0},
      {"protein box beside its label", p_left + pw - 1, p_top + ph - 1, protein, protein, 0},
      {"overlapping nodes: the first in the array", 110, 600, under, under, 0},
      {"a node over an arc wins", 130, 600, over, over, 0},
      {"unselectable node over an arc: nothing", 500, 100, nullptr, fixed, 0},
      {"rectangle left edge, middle: handle 0", 2, mid_y, rect, nullptr, 0},
      {"rectangle left edge, 20 below the middle: moved whole", 2, mid_y + 20, rect, nullptr, -1},
      {"rectangle, 20 inside its left edge: nothing", 20, mid_y, nullptr, nullptr, 0},
      {"rectangle right edge, middle: handle 1", 198, mid_y, rect, nullptr, 1},
      {"rectangle top edge, middle: handle 2", 100, 800, rect, nullptr, 2},
      {"rectangle bottom edge, middle: handle 3", 100, 899, rect, nullptr, 3},
      {"rectangle top edge off the middle", 40, 801, rect, nullptr, -1},
      {"ellipse top, near the centre x: handle 2", 405, 803, oval, nullptr, 2},
      {"ellipse bottom: handle 3", 398, 896, oval, nullptr, 3},
      {"ellipse left end: handle 0", 303, mid_y + 2, oval, nullptr, 0},
      {"ellipse right end: handle 1", 497, mid_y - 4, oval, nullptr, 1},
      {"ellipse ring off the bands", 325, 825, oval, nullptr, -1},
      {"ellipse inside the ring: nothing", 400, mid_y, nullptr, nullptr, 0},
  };
  for (const Row &row : rows) {
    Result r = at(row.x, row.y);
    EXPECT_EQ(r.found, row.found) << row.what;
    if (row.found && row.found->kind() == kind_compart) {
      EXPECT_EQ(static_cast<Compart *>(row.found)->active_handle, row.handle) << row.what;
    }
    if (row.element) {
      EXPECT_EQ(r.element, row.element) << row.what;
    } else if (row.found && row.found->kind() != kind_compart) {
      EXPECT_EQ(r.element, nullptr) << row.what;
    }
  }
}

TEST_F(HitTest, OutputSlots) {
  // A node: element out and the offset from the node's left edge; no label line.
  Result r = at(80, 95);
  EXPECT_EQ(r.found, gene);
  EXPECT_EQ(r.element, gene);
  EXPECT_FLOAT_EQ(r.x_out, 80 - 80);
  EXPECT_EQ(r.line, nullptr);
  // An arc: the offset from the arc's position (the middle of its line).
  r = at(150, 98);
  EXPECT_EQ(r.found, arc);
  EXPECT_FLOAT_EQ(r.x_out, 150 - arc->x);
  // A label character: its line and the offset inside the character.
  Line &label = static_cast<Line &>(*protein->label);
  const float left = 100 - protein->width() / 2;
  const float top = static_cast<float>(300 - protein->height() / 2);
  r = at(left + label.x + 1.5f, top + label.y - 1);
  EXPECT_EQ(r.found, label.child(0));
  EXPECT_EQ(r.line, &label);
  EXPECT_FLOAT_EQ(r.x_out, 1.5f);
  // At the right end of the last character: the node, with the label as the line for a text cursor.
  r = at(left + label.x + label.width(), top + label.y - 1);
  EXPECT_EQ(r.found, protein);
  EXPECT_EQ(r.line, &label);
  // A miss writes null to the line slot and leaves element out alone.
  r.line = &label;
  r.found = net.find(2000, 2000, &r.line, nullptr, nullptr);
  EXPECT_EQ(r.found, nullptr);
  EXPECT_EQ(r.line, nullptr);
}

TEST_F(HitTest, StateLabel) {
  Line &state = static_cast<Line &>(*stated->residue);
  // The state label sits at the node's top edge, 10 units in from the left.
  const float rx = state.x, ry = state.y;
  EXPECT_FLOAT_EQ(rx, 300 - stated->width() / 2 + 10);
  Result r = at(rx + 1, ry - 3);
  EXPECT_EQ(r.found, state.child(0));
  EXPECT_EQ(r.element, stated);
  // Within the widened box but off the text: the node itself.
  r = at(rx + state.width() + 0.5f, ry - 10);
  EXPECT_EQ(r.found, stated);
  EXPECT_EQ(r.element, stated);
  EXPECT_FLOAT_EQ(r.x_out, state.width() + 0.5f);
}

TEST_F(HitTest, DraggedNode) {
  net.drag_node = under;
  // The dragged node is never answered; a node under it is answered as itself, even on its label.
  EXPECT_EQ(at(115, 600).found, over);
  net.drag_node = protein;
  Node *second = add_plain_node(net, "Pq", kNodeProtein | kNodeBorder, 100, 300);  // under the dragged one
  net.draw(0, 0, false);
  const float left = 100 - second->width() / 2, top = static_cast<float>(300 - second->height() / 2);
  Result r = at(left + second->label->x + 1, top + second->label->y - 2);
  EXPECT_EQ(r.found, second);
  EXPECT_EQ(r.line, nullptr);
  net.drag_node = nullptr;
  EXPECT_EQ(at(left + second->label->x + 1, top + second->label->y - 2).found,
            static_cast<Line &>(*protein->label).child(0));
}

TEST_F(HitTest, ArcLabelsFollowTheViewFlags) {
  // A horizontal reaction: its first label place lies 7 units above the line.
  Arque *r = box(kNodeProtein | kNodeBorder, 600, 200)
                 ->add_arc(box(kNodeProtein | kNodeBorder, 800, 200), kArcReaction);
  r->show_kinetics(false);
  r->show_kinetics(true);
  ASSERT_TRUE(r->label && r->src_stoichiometry);
  for (std::uint8_t kinetics : {0, 1})
    for (std::uint8_t stoichiometry : {0, 1}) {
      show_kinetics = kinetics;
      show_stoichiometry = stoichiometry;
      net.draw(0, 0, false);
      Line &k = static_cast<Line &>(*r->label);
      Result res = at(r->label_x + k.x + 1, r->label_y + k.y - 2);
      const std::string flags = std::to_string(kinetics) + std::to_string(stoichiometry);
      if (kinetics) {
        EXPECT_EQ(res.element, r) << flags;
        EXPECT_EQ(res.line, &k) << flags;
      } else {
        EXPECT_NE(res.line, &k) << flags;
      }
      // The stoichiometry label is tested at the first label's place, where the kinetic label wins.
      Line &s = static_cast<Line &>(*r->src_stoichiometry);
      res = at(r->label_x + s.x + 1, r->label_y + s.y - 1);
      if (stoichiometry && !kinetics) {
        EXPECT_EQ(res.element, r) << flags;
        EXPECT_EQ(res.line, &s) << flags;
      }
      if (!stoichiometry) {
        EXPECT_NE(res.line, &s) << flags;
      }
    }
}

TEST_F(HitTest, ArcEndsWidenedByFour) {
  // A substrate ending on a reaction's start point, far from any node; its source comes first in the
  // array, so its line is tested before the reaction's.
  Network n;
  Node *s = add_plain_node(n, nullptr, kNodeProtein | kNodeBorder, 200, 200);
  Node *a = add_plain_node(n, nullptr, kNodeProtein | kNodeBorder, 0, 0);
  Node *b = add_plain_node(n, nullptr, kNodeProtein | kNodeBorder, 400, 0);
  Arque *r = a->add_arc(b, kArcReaction);
  Arque *in = s->add_arc(r, kArcSubstrate);
  n.draw(0, 0, false);
  ASSERT_EQ(in->x2, r->start_x);  // the layout places the reaction first
  // Along the line beyond its end (at the top): 3 units still hit it, 5 units do not.
  const double len = std::hypot(in->x2 - in->x1, in->y2 - in->y1);
  const double ux = (in->x2 - in->x1) / len, uy = (in->y2 - in->y1) / len;
  Line *line = nullptr;
  auto beyond = [&](double d) {
    return n.find(static_cast<float>(in->x2 + d * ux), static_cast<float>(in->y2 + d * uy), &line, nullptr,
                  nullptr);
  };
  EXPECT_EQ(beyond(-20), in);
  EXPECT_EQ(beyond(3), in);
  EXPECT_EQ(beyond(5), nullptr);  // also beyond the reaction's widened box
}

TEST_F(HitTest, CompartmentLabel) {
  Line &label = static_cast<Line &>(*rect->label);
  // The label is found where the compartment draws it: centred, baseline 20 above the bottom.
  const float left = std::floor(0 + (rect->width() - label.width()) / 2);
  Result r = at(left + 1, 900 - 20 - 2);
  EXPECT_EQ(r.found, label.child(0));
  EXPECT_EQ(r.line, &label);
  EXPECT_EQ(rect->active_handle, -1);
}

TEST(HitTestLabelNetwork, AlignmentShiftsThePoint) {
  // A network standing in a label: align 0 puts all of it above the baseline.
  Network inner;
  Node *node = add_plain_node(inner, nullptr, kNodeGene | kNodeBorder, 20, 20);
  inner.set_layout_dirty();
  inner.draw(0, 0, false);
  const int h = inner.height();
  ASSERT_GT(h, 0);
  Line *line = nullptr;
  inner.align = 2;
  EXPECT_EQ(inner.find(20, 20, &line, nullptr, nullptr), node);
  inner.align = 0;
  EXPECT_EQ(inner.find(20, 20 - static_cast<float>(h), &line, nullptr, nullptr), node);
  inner.align = 1;
  EXPECT_EQ(inner.find(20, 20 - static_cast<float>(h / 2), &line, nullptr, nullptr), node);
}

}  // namespace

namespace {

TEST(HitIndex, AnswersAsTheFullPass) {
  // Random networks with labels, state labels, kinetic and stoichiometry labels and compartments:
  // the scan of the boxes left by the layout answers exactly what the visit of every element does.
  std::srand(99);
  auto r = [](int range) { return static_cast<float>(std::rand() % range); };
  const std::uint32_t types[] = {5, 9, 13, 17, 0, 11, 15};
  for (int round = 0; round < 12; ++round) {
    Network net;
    net.x = r(20);
    net.y = r(20);
    std::vector<Node *> nodes;
    for (int i = 0; i < 30; ++i) {
      Node *n = add_plain_node(net, i % 3 ? "Kinase" : "X", types[i % 7], r(500), r(500));
      if (i % 5 == 0) n->set_type(8);
      if (i % 11 == 0) n->selectable = 0;
      nodes.push_back(n);
    }
    for (int i = 0; i + 1 < 30; i += 2) {
      Arque *reaction = nodes[i]->add_arc(nodes[i + 1], kArcReaction);
      reaction->show_kinetics(false);
      reaction->show_kinetics(true);
      Node *side = nodes[(i + 7) % 30];
      side->add_arc(reaction, i % 4 ? kArcSubstrate : kArcCatalysis);
    }
    // Far nodes: long arcs cross many grid cells.
    if (round % 2) {
      add_plain_node(net, "far", 9, 400 + r(3000), 400 + r(3000))->add_arc(nodes[1], kArcActivation);
      nodes[2]->add_arc(add_plain_node(net, "far", 9, -r(3000), r(500)), kArcInhibition);
    }
    net.add_compartment(kCompartRectangle, r(100), r(100), 200 + r(100), 150);
    net.add_compartment(kCompartEllipse, 250, 250, 200, 180);
    show_kinetics = round % 2;
    show_stoichiometry = round % 3 == 0;
    net.set_layout_dirty();
    net.draw(0, 0, false);
    net.set_layout_dirty(false);
    if (round % 4 == 3) net.drag_node = nodes[3];
    ASSERT_TRUE(net.hit_index);
    int hits = 0;
    for (int k = 0; k < 3000; ++k) {
      const float px = r(560) - 20 + 0.5f, py = r(560) - 20 + 0.25f;
      Line *line1 = nullptr, *line2 = nullptr;
      Char *element1 = nullptr, *element2 = nullptr;
      float x1 = -1, x2 = -1;
      Char *indexed = net.find(px, py, &line1, &element1, &x1);
      net.set_layout_dirty();  // the boxes are not trusted: every element is visited
      Char *full = net.find(px, py, &line2, &element2, &x2);
      net.set_layout_dirty(false);
      ASSERT_EQ(indexed, full) << "round " << round << " at " << px << "," << py;
      ASSERT_EQ(line1, line2);
      ASSERT_EQ(element1, element2);
      ASSERT_EQ(x1, x2);
      if (full) ++hits;
    }
    EXPECT_GT(hits, 300) << "round " << round;
    net.drag_node = nullptr;
  }
  show_kinetics = show_stoichiometry = 0;
}

}  // namespace
