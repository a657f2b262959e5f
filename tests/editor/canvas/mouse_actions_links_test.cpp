// The link rules: a selected node Shift-clicked onto a node or an arc gives the arc type the rules
// name, or their refusal message and no change; each link undone gives back the text from before.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/network.h"
#include "pointer_fixture.h"

using canvas_test::add_node;
using pointer_test::PointerCanvas;

namespace {

// The refusal texts are compared whole against the collected alerts, so any change to the wording
// shown to the user must be made here as well.
const char kNoThird[] = "No more than two reaction arcs between the same molecular species nodes.";
const char kOnlyReaction[] = "The destination can only be a reaction arc.";
const char kAlreadyLinked[] = "These are already linked.";

// Sources of every node type code along the bottom; above them a node and four arcs to link to.
void link_targets(Network &net) {
  // Sixteen type codes, 4 to 19, each becoming a source named "s" plus its code. They are laid out
  // in two rows of eight: i % 8 picks the column and i / 8 the row, so i = 9 (code 13, "s13")
  // lands at x = 40 + 75 = 115, y = 370 + 60 = 430.
  const std::uint32_t types[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (int i = 0; i < 16; ++i)
    add_node(net, "s" + std::to_string(types[i]), types[i], 40.0f + 75.0f * static_cast<float>(i % 8),
             370.0f + 60.0f * static_cast<float>(i / 8));
  // T has no arcs, so it is the plain node target.
  add_node(net, "T", kNodeMolecule | kNodeBorder, 80, 40);
  Node *x = add_node(net, "X", kNodeProtein | kNodeBorder, 40, 140);
  Node *y = add_node(net, "Y", kNodeProtein | kNodeBorder, 260, 140);
  Node *x2 = add_node(net, "X2", kNodeProtein | kNodeBorder, 40, 260);
  Node *y2 = add_node(net, "Y2", kNodeProtein | kNodeBorder, 260, 260);
  Node *x3 = add_node(net, "X3", kNodeProtein | kNodeBorder, 360, 140);
  Node *y3 = add_node(net, "Y3", kNodeProtein | kNodeBorder, 580, 140);
  Node *e = add_node(net, "E", kNodeProtein | kNodeBorder, 460, 300);
  // Keeping r lets E's catalysis arc point at this reaction arc, which gives an arc that ends on
  // another arc.
  Arque *r = x->add_arc(y, kArcReaction);
  x2->add_arc(y2, kArcReversibleReaction);
  x3->add_arc(y3, kArcTransport);
  e->add_arc(r, kArcCatalysis);
  // After the arcs are added, the layout is marked dirty and drawn once, before the canvas is
  // handed to the test.
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

// The lookup is run again each time it is needed, rather than keeping a pointer across clicks and
// undos; it is called once before the click and again to check the new arc's destination.
struct Target {
  const char *name;
  std::function<Char *(PointerCanvas &)> find;
};

// Each source type onto each target: the arc type made, or the refusal.
TEST(MouseActionLinks, EveryNodeTypeOntoEveryKindOfTarget) {
  PointerCanvas pc(link_targets);
  const std::vector<Target> targets = {
      {"node", [](PointerCanvas &p) -> Char * { return p.node("T"); }},
      {"reaction", [](PointerCanvas &p) -> Char * { return p.reaction_of("X"); }},
      {"reversible reaction", [](PointerCanvas &p) -> Char * { return p.reaction_of("X2"); }},
      {"transport", [](PointerCanvas &p) -> Char * { return p.reaction_of("X3"); }},
      {"catalysis", [](PointerCanvas &p) -> Char * { return p.node("E")->arcs().front(); }},
  };
  // These are the same sixteen codes as in link_targets; with five targets that makes 80
  // combinations, each restored by undo before the next.
  for (std::uint32_t type = 4; type <= 19; ++type) {
    const std::string source_name = "s" + std::to_string(type);
    for (const Target &target : targets) {
      SCOPED_TRACE(source_name + " onto " + target.name);
      // Alerts are cleared on every pass, so the checks see only the messages from this click.
      pc.alerts.clear();
      pc.select(pc.node(source_name));
      ASSERT_EQ(pointer_test::selection_labels(pc.canvas()), std::vector<std::string>{source_name});
      const std::string before = pc.text();
      // The journal end is recorded so that a refusal can be shown to have written no record.
      const std::uint32_t journal_before = pc.canvas().document().journal().end();
      Char *to = target.find(pc);
      // Nodes and arcs are located through different overloads of at, chosen by the target's kind.
      const pointer_test::Point p =
          to->kind() == kind_node ? pc.at(static_cast<Node *>(to)) : pc.at(static_cast<Arque *>(to));
      pc.click(p, 1, FL_SHIFT);
      Node *source = pc.node(source_name);
      const std::string name = target.name;
      // Transport and catalysis targets are refused for every source type: no arc, and the same
      // text and journal end as before.
      if (name == "transport" || name == "catalysis") {
        EXPECT_EQ(pc.alerts, std::vector<std::string>{kOnlyReaction});
        EXPECT_EQ(source->arc_count(), 0);
        EXPECT_EQ(pc.text(), before);
        EXPECT_EQ(pc.canvas().document().journal().end(), journal_before);
        continue;
      }
      EXPECT_TRUE(pc.alerts.empty());
      ASSERT_EQ(source->arc_count(), 1);
      Arque *made = source->arcs().front();
      EXPECT_EQ(made->destination(), target.find(pc));
      std::uint32_t expected = kArcReaction;
      // Onto a node the link is always a reaction. Onto a reaction or reversible reaction it is
      // catalysis when node_kind of the source type is kNodeProtein, and substrate for every other
      // kind.
      if (name != "node") expected = node_kind(type) == kNodeProtein ? kArcCatalysis : kArcSubstrate;
      EXPECT_EQ(made->type, expected);
      EXPECT_TRUE(pc.canvas().document().modified());
      EXPECT_EQ(pc.records().back().kind, 0u);  // a snapshot
      // Undo must give back the exact text from before, and settle runs before the next
      // combination starts.
      pc.canvas().undo();
      EXPECT_EQ(pc.text(), before);
      pc.settle();
    }
  }
}

// A and B start unlinked, while C and D already have one reaction in each direction.
void two_pairs(Network &net) {
  add_node(net, "A", kNodeMolecule | kNodeBorder, 60, 60);
  add_node(net, "B", kNodeMolecule | kNodeBorder, 300, 60);
  Node *c = add_node(net, "C", kNodeMolecule | kNodeBorder, 60, 250);
  Node *d = add_node(net, "D", kNodeMolecule | kNodeBorder, 300, 250);
  c->add_arc(d, kArcReaction);
  d->add_arc(c, kArcReaction);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

TEST(MouseActionLinks, NoThirdReactionBetweenTheSameTwoNodesInEitherDirection) {
  PointerCanvas pc(two_pairs);
  // A second reaction between two nodes is allowed, a third refused.
  for (int round = 0; round < 3; ++round) {
    pc.alerts.clear();
    pc.select(pc.node("A"));
    pc.click(pc.at(pc.node("B")), 1, FL_SHIFT);
    pc.settle();
  }
  EXPECT_EQ(pc.node("A")->count_arcs_to(pc.node("B")), 2);
  EXPECT_EQ(pc.alerts, std::vector<std::string>{kNoThird});
  // One each way counts as two, from either end.
  for (const char *from : {"C", "D"}) {
    pc.alerts.clear();
    const std::string before = pc.text();
    pc.select(pc.node(from));
    // The click goes from the chosen end onto the other node of the pair. With C→D and D→C already
    // present, either direction would be a third reaction.
    pc.click(pc.at(pc.node(from == std::string("C") ? "D" : "C")), 1, FL_SHIFT);
    EXPECT_EQ(pc.alerts, std::vector<std::string>{kNoThird}) << from;
    EXPECT_EQ(pc.text(), before);
  }
}

void compartments(Network &net) {
  Node *p = add_node(net, "P", kNodeMolecule | kNodeBorder, 60, 60);
  Node *q = add_node(net, "Q", kNodeMolecule | kNodeBorder, 140, 60);
  add_node(net, "Z", kNodeMolecule | kNodeBorder, 400, 60);
  add_node(net, "W", kNodeMolecule | kNodeBorder, 500, 60);
  // The rectangle spans x 20 to 200, which covers P at 60 and Q at 140 but not Z at 400 or W at
  // 500. Only P and Q are assigned to it.
  net.add_compartment(kCompartRectangle, 20, 20, 180, 100);
  for (Node *n : {p, q}) net.assign_compartment(n);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

TEST(MouseActionLinks, CompartmentsDecideBetweenReactionAndTransport) {
  PointerCanvas pc(compartments);
  ASSERT_NE(pc.node("P")->compartment(), nullptr);
  ASSERT_EQ(pc.node("Z")->compartment(), nullptr);
  // Two nodes in the same compartment, or both outside any compartment, give a reaction. Crossing
  // the compartment boundary in either direction gives a transport.
  const struct {
    const char *from, *to;
    std::uint32_t type;
  } cases[] = {{"P", "Q", kArcReaction},
               {"P", "Z", kArcTransport},
               {"Z", "W", kArcReaction},
               {"Z", "Q", kArcTransport}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    pc.select(pc.node(c.from));
    pc.click(pc.at(pc.node(c.to)), 1, FL_SHIFT);
    Arque *made = pc.arc(c.from, c.to);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, c.type);
    pc.settle();
  }
}

void side_reactants(Network &net) {
  Node *x = add_node(net, "X", kNodeMolecule | kNodeBorder, 60, 100);
  Node *y = add_node(net, "Y", kNodeMolecule | kNodeBorder, 400, 100);
  Node *s = add_node(net, "S", kNodeMolecule | kNodeBorder, 230, 260);
  // S is made a substrate of the reaction X→Y, so both X and S already touch r.
  Arque *r = x->add_arc(y, kArcReaction);
  s->add_arc(r, kArcSubstrate);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

TEST(MouseActionLinks, AReactionItsNodesAlreadyTouchIsRefused) {
  PointerCanvas pc(side_reactants);
  // X is r's source and S is its substrate, so linking either one onto r is refused.
  for (const char *node : {"X", "S"}) {
    SCOPED_TRACE(node);
    pc.alerts.clear();
    const std::string before = pc.text();
    pc.select(pc.node(node));
    pc.click(pc.at(pc.reaction_of("X")), 1, FL_SHIFT);
    EXPECT_EQ(pc.alerts, std::vector<std::string>{kAlreadyLinked});
    EXPECT_EQ(pc.text(), before);
  }
  // The main product is no source of the reaction: it may come back as a substrate.
  pc.alerts.clear();
  // Y is only r's destination, so its link onto r is accepted and typed as a substrate.
  pc.select(pc.node("Y"));
  pc.click(pc.at(pc.reaction_of("X")), 1, FL_SHIFT);
  EXPECT_TRUE(pc.alerts.empty());
  ASSERT_EQ(pc.node("Y")->arc_count(), 1);
  EXPECT_EQ(pc.node("Y")->arcs().front()->type, kArcSubstrate);
}

// A node inside a complex (a network standing as another node's label) and one outside.
void complex_network(Network &net) {
  Node *outer = add_node(net, "O", kNodeMolecule | kNodeBorder, 60, 60);
  Node *other = add_node(net, "P", kNodeMolecule | kNodeBorder, 300, 60);
  outer->add_arc(other, kArcReaction);
  // The host is built by hand so that its label can be replaced by a whole network. Both the host
  // and the inner network get net as their parent.
  Node *host = new Node(kNodeProtein | kNodeBorder, 7);
  host->x = 200;
  host->y = 250;
  host->parent = &net;
  net.add_node(host);
  auto inner = std::make_unique<Network>();
  inner->parent = &net;
  add_node(*inner, "I", kNodeProtein | kNodeBorder, 20, 20);
  // release hands the inner network to the label's CharPtr, so the unique_ptr no longer owns it.
  host->set_label_element(CharPtr(inner.release()));
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

TEST(MouseActionLinks, NodesOfDifferentNetworksAreNotLinked) {
  PointerCanvas pc(complex_network);
  Node *host = nullptr;
  // The host is found as the node whose label element is of network kind. Its first node is I, the
  // only one added to the inner network.
  for (Node *n : pc.net().nodes())
    if (n->label && n->label->kind() == kind_network) host = n;
  ASSERT_NE(host, nullptr);
  Node *inside = static_cast<Network &>(*host->label).nodes().front();
  BioNetwork &canvas = pc.canvas();
  const std::string before = pc.text();
  const struct {
    Node *from;
    Char *to;
    const char *message;
  } cases[] = {
      {inside, pc.node("O"), "These nodes are not part of the same network."},
      {pc.node("O"), inside, "These nodes are not part of the same network."},
      {inside, pc.reaction_of("O"), "The node and the arc are not part of the same network."},
  };
  for (const auto &c : cases) {
    pc.alerts.clear();
    // This bypasses the pointer: the old selection flags are cleared, the selection is set
    // directly, and link_selection_to is called with the target's kind.
    for (Char *e : canvas.selection) e->set_selected(false);
    canvas.selection.assign({c.from});
    canvas.link_selection_to(c.to, c.to->kind(), nullptr);
    // The message for a node target differs from the one for an arc target; neither case may
    // change the text.
    EXPECT_EQ(pc.alerts, std::vector<std::string>{c.message});
    EXPECT_EQ(pc.text(), before);
  }
}

}  // namespace
