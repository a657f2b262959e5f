// Every mouse action that changes the network, pressed as a user would: what it changes, the journal
// record it writes, the modified flag, and undo giving back the text from before byte for byte.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "pointer_fixture.h"

using canvas_test::add_node;
using pointer_test::edit_sample;
using pointer_test::Point;
using pointer_test::PointerCanvas;

namespace {

// One mouse action with its setup, the action, a check of its result and the kind of journal
// record it must end with; the no-change test reuses it with no check.
struct Edit {
  const char *name;
  // Selections made here are journalled, and the text and journal end are read only after them, so
  // one undo takes back the action alone.
  std::function<void(PointerCanvas &)> setup;  // selections: journalled, not undone below
  std::function<void(PointerCanvas &)> act;
  std::function<void(PointerCanvas &)> check;  // what the action did
  // Compared with the kind of the journal's last record: 0 for every edit here except the label
  // move, which expects 5.
  std::uint32_t record;                        // kind of the record it writes
};

// Each edit gets a fresh sample canvas, is set up and settled, then must change the text, pass its
// check, set modified, add journal records, end with the expected kind, and come back byte for
// byte with modified off after one undo.
TEST(MouseActionEdits, EachEditUndoesByteForByte) {
  const std::vector<Edit> edits = {
      {"align node", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("A")), 1, FL_SHIFT); },
       [](PointerCanvas &p) { EXPECT_EQ(p.node("A")->x, p.node("B")->x); }, 0},
      {"align the selected node itself", [](PointerCanvas &p) { p.select(p.node("A")); },
       [](PointerCanvas &p) { p.click(p.at(p.node("A")), 1, FL_SHIFT); },
       [](PointerCanvas &p) {
         EXPECT_EQ(p.node("A")->x, p.node("B")->x);
         // Aligning the selected node with itself must not give it an arc to itself.
         EXPECT_EQ(p.node("A")->count_arcs_to(p.node("A")), 0);
       },
       0},
      {"swap main reactant", [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 1, FL_SHIFT); },
       [](PointerCanvas &p) {
         EXPECT_EQ(p.reaction_of("S")->destination(), p.node("Y"));
         ASSERT_EQ(p.node("X")->arc_count(), 1);
         EXPECT_EQ(p.node("X")->arcs().front()->type, kArcSubstrate);
       },
       0},
      {"change main product", [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       [](PointerCanvas &p) { p.click(p.at(p.node("Z")), 1, FL_SHIFT); },
       [](PointerCanvas &p) { EXPECT_EQ(p.reaction_of("X")->destination(), p.node("Z")); }, 0},
      {"show stoichiometry", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("Y")), 1, FL_SHIFT); },
       [](PointerCanvas &p) {
         // A shift-click with button 1 on the reaction of Y gives it stoichiometry at both ends.
         EXPECT_NE(p.reaction_of("Y")->src_stoichiometry, nullptr);
         EXPECT_NE(p.reaction_of("Y")->dst_stoichiometry, nullptr);
       },
       0},
      {"show kinetics", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("Y")), 3, FL_SHIFT); },
       [](PointerCanvas &p) { EXPECT_NE(p.reaction_of("Y")->label, nullptr); }, 0},
      {"detach reactant", [](PointerCanvas &p) { p.select(p.node("Y")); },
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X")), 2); },
       [](PointerCanvas &p) {
         // With Y selected, a button-2 click on X's reaction ends that reaction somewhere other
         // than Y, and the node count goes to 8.
         EXPECT_EQ(p.net().node_count(), 8);
         EXPECT_NE(p.reaction_of("X")->destination(), p.node("Y"));
       },
       0},
      {"duplicate selection",
       [](PointerCanvas &p) {
         p.select(p.node("X"));
         // Ctrl with button 1 adds Y to the selection, so X and Y are copied together.
         p.click(p.at(p.node("Y")), 1, FL_CTRL);
       },
       [](PointerCanvas &p) { p.click(p.at_network(450, 250), 2); },
       [](PointerCanvas &p) {
         EXPECT_EQ(p.net().node_count(), 9);
         EXPECT_EQ(pointer_test::selection_labels(p.canvas()), (std::vector<std::string>{"X", "Y"}));
         // The copies carry the same labels as X and Y, so only their addresses tell them from the
         // originals.
         EXPECT_NE(p.canvas().selection.front(), p.node("X"));  // the copies, not the originals
       },
       0},
      {"display molecule", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 3, FL_SHIFT); },
       [](PointerCanvas &p) { EXPECT_EQ(p.node("S")->display, 1); }, 0},
      {"multiple conc", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 1, FL_SHIFT | FL_CTRL); },
       [](PointerCanvas &p) {
         // Shift and Ctrl with button 1 mark S for multiple concentrations, and the network names
         // S as that species.
         EXPECT_EQ(p.node("S")->multi_conc, 1);
         EXPECT_EQ(p.net().multi_conc_species(), "S");
       },
       0},
      {"move label", [](PointerCanvas &) {},
       [](PointerCanvas &p) {
         // Button 3 presses on the first character of X's reaction label, drags in two steps and
         // releases; the label must end away from x 0 with the move finished.
         Line *label = static_cast<Line *>(p.reaction_of("X")->label.get());
         const Point from = p.at_char(label, 0);
         p.press(from, 3);
         p.drag({from.x + 10, from.y + 5}, 3);
         p.drag({from.x + 25, from.y + 12}, 3);
         p.release({from.x + 25, from.y + 12}, 3);
       },
       [](PointerCanvas &p) {
         EXPECT_NE(p.reaction_of("X")->label->x, 0);
         EXPECT_EQ(p.canvas().label_moving, 0);
       },
       5},
  };
  const test_support::FlagGuard kinetics(show_kinetics, 1);
  for (const Edit &edit : edits) {
    SCOPED_TRACE(edit.name);
    PointerCanvas pc(edit_sample);
    edit.setup(pc);
    pc.settle();
    const std::string before = pc.text();
    // The journal's end, not its position: each action must append at least one record after it.
    const std::uint32_t end = pc.canvas().document().journal().end();
    EXPECT_FALSE(pc.canvas().document().modified());
    edit.act(pc);
    EXPECT_NE(pc.text(), before);
    edit.check(pc);
    EXPECT_TRUE(pc.canvas().document().modified());
    ASSERT_GT(pc.canvas().document().journal().end(), end);
    EXPECT_EQ(pc.records().back().kind, edit.record);
    // One undo must take back everything the action wrote, however many records that was.
    pc.canvas().undo();
    EXPECT_EQ(pc.text(), before);
    EXPECT_FALSE(pc.canvas().document().modified());
  }
}

// What leaves the network as it is writes nothing and keeps the canvas unmodified.
TEST(MouseActionEdits, ActionsThatChangeNothingWriteNothing) {
  // Cases that find nothing to change; they have no check and their record kind is never read.
  const std::vector<Edit> idle = {
      {"align a node already in line",
       [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("Y")), 1, FL_SHIFT); },
       {},
       0},
      {"kinetics already shown",
       [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X")), 3, FL_SHIFT); },
       {},
       0},
      {"stoichiometry of a catalysis arc",
       [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("E")->arcs().front()), 1, FL_SHIFT); },
       {},
       0},
      {"duplicate with only an arc selected",
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       [](PointerCanvas &p) { p.click(p.at_network(450, 250), 2); },
       {},
       0},
      {"detach from an arc that cannot give the node up",
       [](PointerCanvas &p) { p.select(p.node("Z")); },
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X")), 2); },
       {},
       0},
      {"multiple conc on a node in no reaction",
       [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("Z")), 1, FL_SHIFT | FL_CTRL); },
       {},
       0},
      {"main product of another type",
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       [](PointerCanvas &p) { p.click(p.at(p.node("W")), 1, FL_SHIFT); },
       {},
       0},
  };
  for (const Edit &edit : idle) {
    SCOPED_TRACE(edit.name);
    // The sample gets a protein E with a catalysis arc on X's first arc, then is laid out and
    // drawn so that every element has a place to click.
    PointerCanvas pc([](Network &net) {
      edit_sample(net);
      Node *e = add_node(net, "E", kNodeProtein | kNodeBorder, 480, 300);
      Node *x = nullptr;
      for (Node *n : net.nodes())
        if (plain_text(*n->label) == "X") x = n;
      e->add_arc(x->arcs().front(), kArcCatalysis);
      net.set_layout_dirty();
      net.draw(0, 0, false);
    });
    edit.setup(pc);
    pc.settle();
    const std::string before = pc.text();
    const std::uint32_t end = pc.canvas().document().journal().end();
    edit.act(pc);
    EXPECT_EQ(pc.text(), before);
    // The journal's end must not move: an action that changes nothing writes no record at all.
    EXPECT_EQ(pc.canvas().document().journal().end(), end);
    EXPECT_FALSE(pc.canvas().document().modified());
  }
}

}  // namespace
