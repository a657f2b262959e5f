// Event sequences on a canvas, as the toolkit delivers them, with the click timing on the editor's
// manual clock: selection clicks, drags and their move records, the rubber band, fusing, word and
// whole-label selection, the wheel, the scroll-bar strips, the Alt rule, the mouse-help codes and pastes.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/canvas_hover.h"
#include "harness.h"
#include "pointer_fixture.h"

using canvas_test::add_node;
using pointer_test::drag_steps;
using pointer_test::Point;
using pointer_test::PointerCanvas;
using pointer_test::selection_labels;
using Names = std::vector<std::string>;

namespace {

void event_sample(Network &net) {
  Node *a = add_node(net, "A", kNodeProtein | kNodeBorder, 80, 80);
  add_node(net, "B", kNodeProtein | kNodeBorder, 300, 80);
  Node *c = add_node(net, "C", kNodeMolecule | kNodeBorder, 80, 250);
  add_node(net, "D", kNodeMolecule | kNodeBorder, 300, 250);
  Node *e = add_node(net, "E", kNodeProtein | kNodeBorder, 500, 80);
  Node *u = add_node(net, "U", kNodeProtein | kNodeBorder, 500, 250);
  u->selectable = 0;
  add_node(net, "alpha beta", kNodeGene | kNodeBorder, 200, 400);
  a->add_arc(c, kArcReaction);
  e->add_arc(a, kArcReaction);
  net.add_compartment(kCompartRectangle, 420, 320, 160, 100);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

Point offset(Point p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

TEST(PointerEvents, ClickShiftClickAndCtrlClickSelection) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  Node *a = pc.node("A");
  const int selections = pc.records_of_kind(1);
  pc.click(pc.at(a));
  EXPECT_EQ(selection_labels(canvas), Names{"A"});
  EXPECT_TRUE(a->selected);
  EXPECT_EQ(canvas.edit_mode, 0);
  pc.click(pc.at(pc.node("B")), 1, FL_CTRL);
  pc.click(pc.at(pc.node("C")), 1, FL_CTRL);
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "B", "C"}));
  // Ctrl-click on a selected element takes it out and keeps the order of the others.
  pc.click(pc.at(pc.node("B")), 1, FL_CTRL);
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "C"}));
  EXPECT_FALSE(pc.node("B")->selected);
  // An unselectable node is not taken.
  pc.click(pc.at(pc.node("U")), 1, FL_CTRL);
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "C"}));
  // Arcs are taken like nodes.
  pc.click(pc.at(pc.reaction_of("A")), 1, FL_CTRL);
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "C", "arc"}));
  // One selection record for each click that changed the selection, additions and removals alike.
  EXPECT_EQ(pc.records_of_kind(1), selections + 5);
  // The release reports the count when it changed.
  EXPECT_EQ(pc.selection_counts, (std::vector<int>{1, 2, 3, 2, 3}));

  // A plain click selects the pointed element alone; one on the background clears.
  pc.click(pc.at(pc.node("D")));
  EXPECT_EQ(selection_labels(canvas), Names{"D"});
  EXPECT_FALSE(a->selected);
  pc.click(pc.at_network(pc.node("D")->x, pc.node("D")->y + 60));
  EXPECT_TRUE(canvas.selection.empty());
  EXPECT_EQ(canvas.edit_mode, 1);
  EXPECT_EQ(pc.selection_counts.back(), 0);

  // Shift-click: with nothing selected it aligns and selects nothing; with one node selected it
  // links that node to the pointed one and keeps the selection.
  pc.click(pc.at(pc.node("B")), 1, FL_SHIFT);
  EXPECT_TRUE(canvas.selection.empty());
  pc.select(pc.node("D"));
  pc.click(pc.at(pc.node("B")), 1, FL_SHIFT);
  EXPECT_EQ(selection_labels(canvas), Names{"D"});
  ASSERT_NE(pc.arc("D", "B"), nullptr);
  // Undo goes back over the link alone: the selection records between are no change.
  const std::string linked = pc.text();
  canvas.undo();
  EXPECT_EQ(pc.arc("D", "B"), nullptr);
  canvas.redo();
  EXPECT_EQ(pc.text(), linked);
}

TEST(PointerEvents, DraggingANodeWritesOneMoveRecord) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  const std::string before = pc.text();
  Node *d = pc.node("D");
  const float x = d->x, y = d->y;
  const Point from = pc.at(d);
  const std::size_t records = pc.records().size();
  drag_steps(pc, from, offset(from, 37, -21));
  d = pc.node("D");
  EXPECT_EQ(pc.at(d).x, from.x + 37);
  EXPECT_EQ(pc.at(d).y, from.y - 21);
  const auto all = pc.records();
  ASSERT_EQ(all.size(), records + 2);  // the selection of D, then the move
  EXPECT_EQ(all[records].kind, 1u);
  EXPECT_EQ(all[records + 1].kind, 2u);
  EXPECT_EQ(all[records + 1].length, 8u);
  EXPECT_TRUE(canvas.document().modified());
  // Undo puts it back, with D still selected; redo moves it again.
  const std::string moved = pc.text();
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
  EXPECT_EQ(pc.node("D")->x, x);
  EXPECT_EQ(pc.node("D")->y, y);
  EXPECT_EQ(selection_labels(canvas), Names{"D"});
  canvas.redo();
  EXPECT_EQ(pc.text(), moved);
}

void side_reactant_sample(Network &net) {
  Node *x = add_node(net, "X", kNodeProtein | kNodeBorder, 80, 80);
  Node *y = add_node(net, "Y", kNodeProtein | kNodeBorder, 300, 80);
  Node *s = add_node(net, "S", kNodeMolecule | kNodeBorder, 150, 200);
  s->add_arc(x->add_arc(y, kArcReaction), kArcSubstrate);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

// With smart move, dragging a reactant moves the side reactants of its reactions too: the journal
// must give back all of it, under later records and forward again.
TEST(PointerEvents, ASmartMoveIsJournalledWithTheNeighboursItAligned) {
  PointerCanvas pc(side_reactant_sample);
  BioNetwork &canvas = pc.canvas();
  ASSERT_EQ(canvas.smart_move, 1);
  const std::string before = pc.text();
  const Point s = pc.at(pc.node("S"));
  const Point y = pc.at(pc.node("Y"));
  drag_steps(pc, y, offset(y, 0, 90));
  pc.settle();
  ASSERT_NE(pc.at(pc.node("S")).x, s.x);  // S followed its reaction
  const std::string moved = pc.text();
  pc.click(pc.at_network(pc.node("Y")->x + 100, pc.node("Y")->y));  // a record after the move
  canvas.undo();
  EXPECT_EQ(pc.text(), moved);
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
  canvas.redo();
  EXPECT_EQ(pc.text(), moved);
}

TEST(PointerEvents, DraggingASelectionMovesItAllInOneRecord) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  pc.select(pc.node("B"));
  pc.click(pc.at(pc.node("D")), 1, FL_CTRL);
  const Point b = pc.at(pc.node("B")), d = pc.at(pc.node("D"));
  const std::string before = pc.text();
  const std::size_t records = pc.records().size();
  // A press on a selected node keeps the selection: the drag moves both.
  drag_steps(pc, d, offset(d, -15, 30));
  EXPECT_EQ(selection_labels(canvas), (Names{"B", "D"}));
  EXPECT_EQ(pc.at(pc.node("B")).x, b.x - 15);
  EXPECT_EQ(pc.at(pc.node("D")).y, d.y + 30);
  const auto all = pc.records();
  ASSERT_EQ(all.size(), records + 1);
  EXPECT_EQ(all.back().kind, 2u);
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
}

TEST(PointerEvents, AMoveAtAnyZoomIsRedoneToTheSamePlaces) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  canvas.zoom = 1.5f;
  pc.settle();
  const std::string before = pc.text();
  const Point from = pc.at(pc.node("D"));
  // Steps of one pixel are two thirds of a unit each.
  pc.press(from);
  for (int i = 1; i <= 8; ++i) pc.drag(offset(from, i, i / 2));
  pc.release(offset(from, 8, 4));
  gui::run_time(1.0);
  const std::string moved = pc.text();
  EXPECT_NE(moved, before);
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
  canvas.redo();
  EXPECT_EQ(pc.text(), moved);
}

TEST(PointerEvents, RubberBandSelectsSelectableNodesOnlyInOneRecord) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  pc.select(pc.node("A"));
  const Point from = pc.at_network(pc.node("A")->x - 40, pc.node("A")->y - 40);
  const Point to = pc.at_network(pc.node("U")->x + 100, pc.node("alpha beta")->y + 20);
  pc.click(from);  // clears the selection: one record
  const std::size_t records = pc.records().size();
  pc.press(from);
  for (int i = 1; i <= 4; ++i) pc.drag({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
  // While the button is held the band is drawn from the press to the pointer.
  EXPECT_EQ(canvas.rubber_band[0], from.x);
  EXPECT_EQ(canvas.rubber_band[2], to.x - from.x);
  pc.release(to);
  // Nodes only, in network order; not the unselectable U, not the arcs or the compartment inside.
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "B", "C", "D", "E", "alpha beta"}));
  EXPECT_FALSE(pc.net().compartments().front()->selected);
  EXPECT_FALSE(pc.reaction_of("A")->selected);
  const auto all = pc.records();
  ASSERT_EQ(all.size(), records + 1);
  EXPECT_EQ(all.back().kind, 1u);
  EXPECT_EQ(all.back().length, 4u + 4u * 6u);
  EXPECT_EQ(canvas.rubber_band[2] + canvas.rubber_band[3], 0);
  EXPECT_FALSE(canvas.document().modified());
  // A band back towards its start selects what it covers then.
  gui::run_time(1.0);
  pc.click(from);
  pc.click(from);
  pc.press(from);
  pc.drag(to);
  pc.drag(pc.at_network(pc.node("B")->x + 20, pc.node("B")->y + 20));
  pc.release(pc.at_network(pc.node("B")->x + 20, pc.node("B")->y + 20));
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "B"}));
}

TEST(PointerEvents, AFollowingPressMovesWhatTheBandSelected) {
  PointerCanvas pc(event_sample);
  const Point from = pc.at_network(pc.node("A")->x - 40, pc.node("A")->y - 40);
  const Point to = pc.at_network(pc.node("B")->x + 30, pc.node("B")->y + 30);
  drag_steps(pc, from, to);
  ASSERT_EQ(selection_labels(pc.canvas()), (Names{"A", "B"}));
  // A press on the background keeps the band's selection, and the drag moves it.
  const Point a = pc.at(pc.node("A"));
  const Point ground = pc.at_network(pc.node("D")->x, pc.node("D")->y + 80);
  drag_steps(pc, ground, offset(ground, 10, 0));
  EXPECT_EQ(pc.at(pc.node("A")).x, a.x + 10);
  EXPECT_EQ(selection_labels(pc.canvas()), (Names{"A", "B"}));
}

TEST(PointerEvents, DraggingANodeOntoAnotherThatMayMergeFusesThem) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  const std::string before = pc.text();
  Node *a = pc.node("A");
  Node *b = pc.node("B");
  ASSERT_TRUE(pc.net().can_fuse(a, b));
  const Point from = pc.at(a), onto = pc.at(b);
  pc.press(from);
  pc.drag(offset(from, 20, 0));
  EXPECT_EQ(pc.captions[0], "move selection");
  pc.drag({(from.x + onto.x) / 2, onto.y});
  pc.drag(onto);
  EXPECT_EQ(pc.captions[0], "fuse node");
  EXPECT_EQ(pc.caption_state, 0);
  EXPECT_EQ(canvas.fuse_target, b);
  EXPECT_EQ(b->hovered, 1);
  pc.release(onto);
  // B is merged into A; one snapshot.
  EXPECT_EQ(pc.net().node_count(), 6);
  EXPECT_EQ(pc.node("B"), nullptr);
  EXPECT_EQ(canvas.fuse_target, nullptr);
  EXPECT_EQ(canvas.fuse_highlight, nullptr);
  EXPECT_EQ(pc.records().back().kind, 0u);
  EXPECT_TRUE(canvas.document().modified());
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
}

TEST(PointerEvents, NodesThatMayNotMergeAreOnlyPassedOver) {
  const struct {
    const char *over;
    const char *why;
  } cases[] = {{"D", "another kind of node"}, {"E", "a node linked to the dragged one"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    PointerCanvas pc(event_sample);
    Node *target = pc.node(c.over);
    const Point from = pc.at(pc.node("A")), onto = pc.at(target);
    pc.press(from);
    pc.drag({(from.x + onto.x) / 2, (from.y + onto.y) / 2});
    pc.drag(onto);
    EXPECT_EQ(pc.captions[0], "move selection");
    EXPECT_EQ(pc.canvas().fuse_highlight, nullptr);
    EXPECT_EQ(target->hovered, 0);
    pc.release(onto);
    EXPECT_EQ(pc.net().node_count(), 7);
    EXPECT_EQ(pc.records().back().kind, 2u);
  }
}

TEST(PointerEvents, DoubleAndTripleClicksSelectAWordAndTheWholeLabel) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  Node *node = pc.node("alpha beta");
  Line *label = static_cast<Line *>(node->label.get());
  auto selected = [&] {
    std::string s;
    for (int i = 0; i + 1 < label->count(); ++i)
      s +=
          label->child(i)->selected ? static_cast<char>(label->raw_text()[static_cast<std::size_t>(i)]) : '.';
    return s;
  };
  const Point b = pc.at_char(label, 7);  // the "e" of beta
  // One press puts the cursor there.
  pc.press(b);
  pc.release(b);
  EXPECT_EQ(canvas.edit_mode, 2);
  EXPECT_EQ(canvas.edited_line, label);
  EXPECT_EQ(selected(), ".......e..");
  // A second press 200 ms later selects the word.
  gui::run_time(0.2);
  pc.press(b);
  EXPECT_EQ(selected(), "......beta");
  // The drag that follows extends the selection by whole words.
  pc.drag(pc.at_char(label, 2));
  EXPECT_EQ(selected(), "alpha beta");
  pc.drag(pc.at_char(label, 8));
  EXPECT_EQ(selected(), "......beta");
  pc.release(pc.at_char(label, 8));
  // A third press within 250 ms of the second selects everything.
  gui::run_time(0.24);
  pc.press(b);
  pc.release(b);
  EXPECT_EQ(selected(), "alpha beta");
  EXPECT_EQ(label->select_anchor, 0);
  // A press 250 ms or more after the last is a click of its own: the cursor alone again.
  gui::run_time(0.25);
  pc.press(b);
  pc.release(b);
  EXPECT_EQ(selected(), ".......e..");
  // Nothing of this changed the network.
  EXPECT_FALSE(canvas.document().modified());
}

TEST(PointerEvents, APressOnAnotherCanvasIsAClickOfItsOwn) {
  PointerCanvas first(event_sample);
  PointerCanvas second(event_sample);
  // A press and its release on one canvas, then a press on the other within the double-click time:
  // the second canvas has seen no press before, so its press selects.
  first.press(first.at(first.node("A")));
  first.release(first.at(first.node("A")));
  EXPECT_EQ(selection_labels(first.canvas()), Names{"A"});
  gui::run_time(0.2);
  second.press(second.at(second.node("B")));
  second.release(second.at(second.node("B")));
  EXPECT_EQ(selection_labels(second.canvas()), Names{"B"});
  // A press on the first canvas 100 ms after that one, and 300 ms after its own last: a single click.
  gui::run_time(0.1);
  first.press(first.at(first.node("C")));
  first.release(first.at(first.node("C")));
  EXPECT_EQ(selection_labels(first.canvas()), Names{"C"});
}

TEST(PointerEvents, ADoubleClickOfButtonThreeIsNotASecondPressAndItsDragIsIgnored) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  const Point ground = pc.at_network(pc.node("D")->x, pc.node("D")->y + 80);
  pc.press(ground, 3);
  pc.release(ground, 3);
  gui::run_time(0.1);
  const float x = canvas.network->x;
  pc.press(ground, 3);
  pc.drag(offset(ground, 30, 0), 3);
  EXPECT_EQ(canvas.network->x, x);
  pc.release(offset(ground, 30, 0), 3);
  // The next press is a new click: its drag scrolls.
  gui::run_time(1.0);
  pc.press(ground, 3);
  pc.drag(offset(ground, 30, 0), 3);
  EXPECT_EQ(canvas.network->x, x + 30);
  pc.release(offset(ground, 30, 0), 3);
}

TEST(PointerEvents, WheelScrollsAndCtrlWheelZoomsWithinItsLimits) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  const Point p = pc.at(pc.node("B"));
  pc.hover(p);
  float x = canvas.network->x, y = canvas.network->y;
  gui::wheel(pc.window(), p.x, p.y, 0, 1);
  EXPECT_EQ(canvas.network->y, y - 32);
  EXPECT_EQ(canvas.network->x, x);
  EXPECT_EQ(canvas.fading, 1);
  gui::wheel(pc.window(), p.x, p.y, 0, 1, FL_SHIFT);
  EXPECT_EQ(canvas.network->x, x + 32);
  gui::wheel(pc.window(), p.x, p.y, 0, -2);
  EXPECT_EQ(canvas.network->y, y + 32);

  // Ctrl+wheel down zooms in by 0.1 to 2.0, keeping the point under the pointer.
  const float nx = static_cast<float>(p.x) / canvas.zoom - canvas.network->x;
  for (int i = 0; i < 14; ++i) {
    gui::wheel(pc.window(), p.x, p.y, 0, 1, FL_CTRL);
    EXPECT_NEAR(static_cast<float>(p.x) / canvas.zoom - canvas.network->x, nx, 1.0f);
  }
  EXPECT_NEAR(canvas.zoom, 2.0f, 1e-5);
  // Up zooms out to 0.1 and no further.
  for (int i = 0; i < 25; ++i) gui::wheel(pc.window(), p.x, p.y, 0, -1, FL_CTRL);
  EXPECT_NEAR(canvas.zoom, 0.1f, 1e-5);
  // From 1.95 a step would pass 2.01: nothing.
  canvas.zoom = 1.95f;
  gui::wheel(pc.window(), p.x, p.y, 0, 1, FL_CTRL);
  EXPECT_EQ(canvas.zoom, 1.95f);
  // A wheel without steps does nothing.
  x = canvas.network->x;
  y = canvas.network->y;
  gui::wheel(pc.window(), p.x, p.y, 1, 0);
  EXPECT_EQ(canvas.network->x, x);
  EXPECT_EQ(canvas.network->y, y);
  EXPECT_FALSE(canvas.document().modified());
}

// A network larger than the window, with a node under the right-hand strip.
void wide_sample(Network &net) {
  event_sample(net);
  add_node(net, "far", kNodeProtein | kNodeBorder, 1400, 1200);
}

TEST(PointerEvents, APressInAVisibleScrollBarStripNeverReachesTheTable) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "bars shown" : "network fits");
    PointerCanvas pc(wide ? wide_sample : event_sample);
    BioNetwork &canvas = pc.canvas();
    // Put E under the vertical strip.
    canvas.network->x = static_cast<float>(canvas.w() - 6) - pc.node("E")->x + pc.node("E")->width() / 2 + 2;
    pc.settle();
    const Point e = pc.at(pc.node("E"));
    ASSERT_GE(e.x, canvas.w() - canvas.bar_width);
    ASSERT_EQ(canvas.vbar.hidden, wide ? 0 : 1);
    const std::size_t records = pc.records().size();
    pc.press(e);
    pc.drag(offset(e, -100, 20));
    if (wide) {
      EXPECT_TRUE(canvas.selection.empty());
      EXPECT_EQ(pc.records().size(), records);
      EXPECT_EQ(canvas.rubber_band[2] + canvas.rubber_band[3], 0);
      pc.release(offset(e, -100, 20));
      EXPECT_EQ(canvas.vbar.pressed, 0);
    } else {
      EXPECT_EQ(selection_labels(canvas), Names{"E"});
      pc.release(offset(e, -100, 20));
    }
  }
}

TEST(PointerEvents, AltWithTheLeftButtonActsAsTheMiddleButton) {
  PointerCanvas pc(event_sample);
  Node *a = pc.node("A");
  pc.hover(pc.at(a));
  pc.press(pc.at(a), 1, FL_ALT);
  EXPECT_EQ(pc.concentration_nodes, std::vector<Node *>{a});
  EXPECT_TRUE(pc.canvas().selection.empty());
  EXPECT_EQ(pc.help_codes.back(), 32);
  pc.release(pc.at(a), 1, FL_ALT);
  EXPECT_EQ(pc.help_codes.back(), 64);
}

TEST(PointerEvents, MouseHelpHearsThePressesAndTheModifierKeys) {
  PointerCanvas pc(event_sample);
  const Point ground = pc.at_network(pc.node("D")->x, pc.node("D")->y + 80);
  pc.hover(ground);
  pc.help_codes.clear();
  for (int button : {1, 2, 3}) pc.click(ground, button);
  EXPECT_EQ(pc.help_codes, (std::vector<int>{16, 64, 32, 64, 48, 64}));
  pc.help_codes.clear();
  // Shift down, Ctrl down with Shift held, Shift up with Ctrl held, Ctrl up.
  Fl::e_keysym = FL_Shift_L;
  Fl::e_state = 0;
  Fl::e_length = 0;
  Fl::e_text = const_cast<char *>("");
  pc.canvas().handle(FL_KEYDOWN);
  Fl::e_keysym = FL_Control_R;
  Fl::e_state = FL_SHIFT;
  pc.canvas().handle(FL_KEYDOWN);
  Fl::e_keysym = FL_Shift_R;
  Fl::e_state = FL_SHIFT | FL_CTRL;
  pc.canvas().handle(FL_KEYUP);
  Fl::e_keysym = FL_Control_L;
  Fl::e_state = FL_CTRL;
  pc.canvas().handle(FL_KEYUP);
  EXPECT_EQ(pc.help_codes, (std::vector<int>{1, 3, 2, 0}));
}

TEST(PointerEvents, ShiftCtrlMiddleClickSelectsWhatTheNodeLeadsTo) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  pc.select(pc.node("B"));
  const std::size_t records = pc.records().size();
  pc.click(pc.at(pc.node("A")), 2, FL_SHIFT | FL_CTRL);
  // A leads to C; E only leads to A, so it is not taken.
  EXPECT_EQ(selection_labels(canvas), (Names{"A", "C"}));
  EXPECT_FALSE(pc.node("B")->selected);
  ASSERT_EQ(pc.records().size(), records + 1);
  EXPECT_EQ(pc.records().back().kind, 1u);
  EXPECT_FALSE(canvas.document().modified());
}

TEST(PointerEvents, SelectAllTakesTheNodesAndNotWhileTyping) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  Line *label = static_cast<Line *>(pc.node("alpha beta")->label.get());
  pc.click(pc.at_char(label, 1));
  ASSERT_EQ(canvas.edit_mode, 2);
  canvas.select_all();
  EXPECT_EQ(selection_labels(canvas), Names{"char"});
  pc.click(pc.at_network(pc.node("D")->x, pc.node("D")->y + 80));
  canvas.select_all();
  EXPECT_EQ(canvas.selection_count(), pc.net().node_count());
  EXPECT_FALSE(pc.net().compartments().front()->selected);
  EXPECT_EQ(canvas.edit_mode, 1);
  EXPECT_EQ(pc.selection_counts.back(), 7);
  EXPECT_EQ(pc.records().back().kind, 1u);
}

void compartment_sample(Network &net) {
  add_node(net, "N", kNodeProtein | kNodeBorder, 60, 60);
  net.add_compartment(kCompartRectangle, 200, 100, 200, 120);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

TEST(PointerEvents, ACompartmentIsMovedByItsSideAndResizedByItsHandle) {
  PointerCanvas pc(compartment_sample);
  BioNetwork &canvas = pc.canvas();
  Compart *c = pc.net().compartments().front();
  const std::string before = pc.text();
  // Its left side away from the middle: the whole compartment moves.
  const Point side = pc.at_network(c->x + 2, c->y + 20);
  const Point left = pc.at_network(c->x, c->y);
  drag_steps(pc, side, offset(side, 30, 10));
  EXPECT_EQ(selection_labels(canvas), Names{"comp"});
  EXPECT_EQ(pc.at_network(c->x, c->y).x, left.x + 30);
  EXPECT_EQ(pc.at_network(c->x, c->y).y, left.y + 10);
  EXPECT_EQ(pc.records().back().kind, 0u);  // a compartment's move is kept whole
  EXPECT_TRUE(canvas.document().modified());
  const std::string moved = pc.text();
  // The middle of its right side: the handle, which widens it.
  const float width = c->width();
  const Point handle = pc.at_network(c->x + c->width() - 2, c->y + c->height() / 2.0f);
  drag_steps(pc, handle, offset(handle, 40, 0));
  EXPECT_FLOAT_EQ(c->width(), width + 40);
  canvas.undo();
  EXPECT_EQ(pc.text(), moved);
  canvas.undo();
  EXPECT_EQ(pc.text(), before);
}

void paste(BioNetwork &canvas, const std::string &text) {
  static std::string kept;
  kept = text;
  Fl::e_text = &kept[0];
  Fl::e_length = static_cast<int>(kept.size());
  canvas.handle(FL_PASTE);
}

// What the toolkit pastes without a drop goes to the network, or into the label being edited; each
// is journalled and undone.
TEST(PointerEvents, APasteGoesToTheNetworkOrTheEditedLabel) {
  PointerCanvas pc(event_sample);
  BioNetwork &canvas = pc.canvas();
  pc.select(pc.node("B"));
  const std::string copied = canvas.copy_selection();
  ASSERT_FALSE(copied.empty());
  pc.click(pc.at_network(pc.node("D")->x, pc.node("D")->y + 80));
  pc.settle();
  const std::string before = pc.text();
  const int nodes = pc.net().node_count();
  paste(canvas, copied);
  EXPECT_EQ(pc.net().node_count(), nodes + 1);
  EXPECT_TRUE(canvas.document().modified());
  canvas.undo();
  EXPECT_EQ(pc.text(), before);

  Line *label = static_cast<Line *>(pc.node("alpha beta")->label.get());
  pc.click(pc.at_char(label, 5));
  ASSERT_EQ(canvas.edit_mode, 2);
  pc.settle();
  const std::string unedited = pc.text();
  paste(canvas, "X");
  EXPECT_EQ(pc.net().node_count(), nodes);
  EXPECT_EQ(label->raw_text().size(), std::string("alpha beta").size() + 1);
  EXPECT_NE(label->raw_text().find('X'), std::string::npos);
  canvas.undo();
  EXPECT_EQ(pc.text(), unedited);
}

}  // namespace
