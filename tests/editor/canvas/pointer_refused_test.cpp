// Mouse actions on a canvas whose undo journal can no longer be written: each change is refused with
// the journal's message, the network goes back to what the journal holds, byte for byte, and nothing
// the refusal took away is used afterwards (the sanitizer run watches the pointers).
#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "harness.h"
#include "pointer_fixture.h"

using pointer_test::drag_steps;
using pointer_test::Point;
using pointer_test::PointerCanvas;
using pointer_test::refusal_sample;

namespace {

// One mouse action checked against a journal that refuses records; name labels the trace, and
// setup runs before the journal is reopened read-only.
struct Refusal {
  const char *name;
  std::function<void(PointerCanvas &)> setup;  // journalled while the journal still takes records
  // The action that must be refused once the journal takes no more records.
  std::function<void(PointerCanvas &)> act;
};

TEST(PointerRefused, EveryChangeIsRefusedWhenTheJournalCannotBeWritten) {
  // Each case picks a sample node or reaction by label, and the modifiers choose which action a
  // click becomes.
  const std::vector<Refusal> refusals = {
      {"align node", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("A")), 1, FL_SHIFT); }},
      {"swap main reactant", [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 1, FL_SHIFT); }},
      {"add reaction", [](PointerCanvas &p) { p.select(p.node("Z")); },
       [](PointerCanvas &p) { p.click(p.at(p.node("W")), 1, FL_SHIFT); }},
      {"add substrate", [](PointerCanvas &p) { p.select(p.node("Z")); },
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("Y")), 1, FL_SHIFT); }},
      {"show stoichiometry", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("Y")), 1, FL_SHIFT); }},
      {"show kinetics", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("Y")), 3, FL_SHIFT); }},
      {"detach reactant", [](PointerCanvas &p) { p.select(p.node("Y")); },
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X")), 2); }},
      {"duplicate selection", [](PointerCanvas &p) { p.select(p.node("X")); },
       [](PointerCanvas &p) { p.click(p.at_network(450, 200), 2); }},
      {"display molecule", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 3, FL_SHIFT); }},
      {"multiple conc", [](PointerCanvas &) {},
       [](PointerCanvas &p) { p.click(p.at(p.node("S")), 1, FL_SHIFT | FL_CTRL); }},
      {"move node", [](PointerCanvas &) {},
       [](PointerCanvas &p) {
         const Point z = p.at(p.node("Z"));
         drag_steps(p, z, {z.x + 30, z.y + 10}, 1, 4);
       }},
      {"fuse node", [](PointerCanvas &) {},
       [](PointerCanvas &p) {
         // Asserted first so this drag ends in a fuse attempt on Q, not a plain move.
         ASSERT_TRUE(p.net().can_fuse(p.node("Z"), p.node("Q")));
         drag_steps(p, p.at(p.node("Z")), p.at(p.node("Q")), 1, 4);
       }},
      {"move label", [](PointerCanvas &) {},
       [](PointerCanvas &p) {
         // Picks the first character of X's reaction label as the grab point of the drag.
         const Point from = p.at_char(static_cast<Line *>(p.reaction_of("X")->label.get()), 0);
         drag_steps(p, from, {from.x + 25, from.y + 12}, 3, 4);
       }},
      {"rubber band", [](PointerCanvas &p) { p.select(p.node("Z")); },
       [](PointerCanvas &p) {
         const Point from = p.at_network(20, 40);
         p.click(from);  // lets Z go: the selection record is refused
         drag_steps(p, from, p.at_network(340, 260), 1, 4);
       }},
  };
  // Kinetics display stays switched on for every case below.
  const test_support::FlagGuard kinetics(show_kinetics, 1);
  for (const Refusal &refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // A fresh canvas per case, so a refusal in one case cannot carry state or journal contents
    // into the next.
    PointerCanvas pc(refusal_sample);
    BioNetwork &canvas = pc.canvas();
    refusal.setup(pc);
    // Settling before the snapshot keeps pending work from the setup out of the comparison.
    pc.settle();
    const std::string before = pc.text();
    // The journal keeps what it holds but takes no more records.
    ASSERT_EQ(std::freopen(canvas.document().journal().path().c_str(), "rb", canvas.document().journal().file()),
              canvas.document().journal().file());
    // The journal file is now open read-only, so the first record the action tries to write fails.
    refusal.act(pc);
    pc.settle();
    // A refusal must show at least one alert, and the last one carries the journal's message.
    ASSERT_FALSE(pc.alerts.empty());
    EXPECT_EQ(pc.alerts.back(), "The undo journal cannot be written: the change is refused.");
    // The text must match the snapshot exactly: the network was rebuilt from the journal.
    EXPECT_EQ(pc.text(), before);
    EXPECT_FALSE(canvas.document().modified());
    // Drag state left over from a fuse, label move or rubber band must be cleared by the refusal.
    EXPECT_EQ(canvas.fuse_target, nullptr);
    EXPECT_EQ(canvas.fuse_highlight, nullptr);
    EXPECT_EQ(canvas.label_moving, 0);
    EXPECT_EQ(canvas.rubber_band[2] + canvas.rubber_band[3], 0);
    // The selection must hold only elements of the rebuilt network, not ones the rollback freed.
    for (Char *element : canvas.selection) EXPECT_TRUE(pc.net().contains(element));
    // Hovering every node runs the hit tests over the rebuilt network, where a freed pointer would
    // show under the sanitizer.
    for (Node *n : pc.net().nodes()) pc.hover(pc.at(n));
    // Once the journal takes records again, the canvas goes on from there.
    ASSERT_EQ(std::freopen(canvas.document().journal().path().c_str(), "r+b", canvas.document().journal().file()),
              canvas.document().journal().file());
    // A click on W must select W alone, showing selection works after the refusal.
    pc.click(pc.at(pc.node("W")));
    EXPECT_EQ(pointer_test::selection_labels(canvas), std::vector<std::string>{"W"});
    const Point w = pc.at(pc.node("W"));
    drag_steps(pc, w, {w.x + 20, w.y}, 1, 4);
    EXPECT_TRUE(canvas.document().modified());
    // Undoing the move must give back the snapshot, so nothing from the refused action remains in
    // the journal.
    canvas.undo();
    EXPECT_EQ(pc.text(), before);
  }
}

}  // namespace
