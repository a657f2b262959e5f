// Hover: the highlighted element, label frames and the twelve mouse-help captions at each kind of
// place; and for every caption that names an action, the same press doing that action.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/canvas_hover.h"
#include "pointer_fixture.h"

using canvas_test::add_node;
using pointer_test::Point;
using pointer_test::PointerCanvas;
using pointer_test::selection_labels;

namespace {

// R: X -> Y with kinetic labels, a side substrate S (itself the product of Q -> S, Q 10 units off S's
// line), a catalyst E; free nodes M (molecule) and P (protein); two clones K; a compartment.
void caption_sample(Network &net) {
  // X and Y are proteins on the same horizontal line (y 100, 240 units apart), so the reaction
  // between them is the arc that reaction_of("X") finds and that the arc cases hover over.
  Node *x = add_node(net, "X", kNodeProtein | kNodeBorder, 60, 100);
  Node *y = add_node(net, "Y", kNodeProtein | kNodeBorder, 300, 100);
  // S sits at x 180 and Q at x 170, 10 units off S's vertical; the "node off its partner's line"
  // case expects Shift with button 1 on Q to make Q's x equal to S's.
  Node *s = add_node(net, "S", kNodeMolecule | kNodeBorder, 180, 230);
  Node *q = add_node(net, "Q", kNodeMolecule | kNodeBorder, 170, 330);
  Node *e = add_node(net, "E", kNodeProtein | kNodeBorder, 480, 230);
  // M and P get no arcs here; the cases for P expect no concentration captions, an empty
  // concentration_nodes after button 2, and multi_conc left at 0.
  add_node(net, "M", kNodeMolecule | kNodeBorder, 420, 400);
  add_node(net, "P", kNodeProtein | kNodeBorder, 300, 330);
  // Both clones carry the label "K" and the shared flag; the shared-node case checks every node
  // labelled "K", so a third node with that label would be checked too.
  add_node(net, "K", kNodeMolecule | kNodeBorder | kNodeShared, 60, 420);
  add_node(net, "K", kNodeMolecule | kNodeBorder | kNodeShared, 160, 440);
  // The reaction arc is made before the side arcs because the substrate and catalysis arcs are
  // attached to the arc r itself rather than to a node.
  Arque *r = x->add_arc(y, kArcReaction);
  // Called for this reaction only; the reaction from Q gets no such call, and the "reaction
  // without kinetics" case expects Q's reaction to have a label after Shift with button 3.
  r->show_kinetics(false);
  s->add_arc(r, kArcSubstrate);
  q->add_arc(s, kArcReaction);
  e->add_arc(r, kArcCatalysis);
  net.add_compartment(kCompartRectangle, 420, 10, 180, 60);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

// Takes the first compartment; the sample adds exactly one, the rectangle made in caption_sample.
Compart *compartment(PointerCanvas &p) { return p.net().compartments().front(); }
// Works in network units and converts through at_network, so the point follows the compartment
// when the repaint moves the origin; 40 down stays inside its 60-unit height.
Point on_compartment(PointerCanvas &p) {
  Compart *c = compartment(p);
  return p.at_network(c->x + 2, c->y + 40);  // its left side, below the handle
}
// Empty ground right of M and above it (positions move as the repaint settles the network's origin).
Point background(PointerCanvas &p) { return p.at_network(p.node("M")->x + 140, p.node("M")->y - 70); }
// Used for both nodes and arcs: the element is cast to GraphBase to reach its label, which is then
// taken as a Line for at_char, frame and current_field checks.
Line *label_of(Char *element) { return static_cast<Line *>(static_cast<GraphBase *>(element)->label.get()); }

using Expected = std::map<std::pair<int, int>, std::string>;  // (button, modifiers) -> caption

// Builds the full list of kCaptionCount captions the canvas is compared with: every slot empty
// except those named, each at caption_index(button, modifier index). Judging by the presses,
// modifier index 1 goes with Shift, 2 with Ctrl and 3 with both, so {1, 3} "multiple conc" is the
// caption for Shift and Ctrl with button 1.
std::vector<std::string> captions(const Expected &expected) {
  std::vector<std::string> all(kCaptionCount, "");
  for (const auto &e : expected)
    all[static_cast<std::size_t>(caption_index(e.first.first, e.first.second))] = e.second;
  return all;
}

// FLTK modifier masks, used as Press::state and passed unchanged to hover and click, unlike the
// small modifier indices in Expected.
constexpr int kShift = FL_SHIFT, kCtrl = FL_CTRL;

// One press, tested in a window of its own: check runs after the press, and act, when set,
// replaces the default click, as the drag cases need.
struct Press {
  int button;
  int state;
  std::function<void(PointerCanvas &)> check;
  // Clicks at the hovered point unless given.
  std::function<void(PointerCanvas &, Point)> act = nullptr;
};

// expected is compared both for the plain hover and for the hover with each press's modifiers, so
// one list must hold for every modifier state at that place.
struct HoverCase {
  const char *name;
  std::function<void(PointerCanvas &)> setup;
  std::function<Point(PointerCanvas &)> where;
  Expected expected;
  std::vector<Press> presses;
};

// Press, one drag halfway, one drag to the end and release, all with the same button; halves use
// integer division, so dx -40 gives a midpoint 20 points left.
void drag_from(PointerCanvas &p, Point at, int button, int dx, int dy) {
  p.press(at, button);
  p.drag({at.x + dx / 2, at.y + dy / 2}, button);
  p.drag({at.x + dx, at.y + dy}, button);
  p.release({at.x + dx, at.y + dy}, button);
}

std::vector<HoverCase> hover_cases() {
  // These helpers return closures that keep the name, so positions are looked up only when called,
  // after settle has moved the origin, not when the case list is built.
  auto node_at = [](const char *name) { return [name](PointerCanvas &p) { return p.at(p.node(name)); }; };
  auto arc_of = [](const char *name) {
    return [name](PointerCanvas &p) { return p.at(p.reaction_of(name)); };
  };
  // Selects the node through the fixture rather than by a click, so the setup press itself shows
  // no hover.
  auto select = [](const char *name) { return [name](PointerCanvas &p) { p.select(p.node(name)); }; };
  auto none = [](PointerCanvas &) {};
  // Compares the selection's labels in order; arcs, compartments and text characters appear as
  // "arc", "comp" and "char" in the cases below.
  auto selected = [](std::vector<std::string> names) {
    return [names](PointerCanvas &p) { EXPECT_EQ(selection_labels(p.canvas()), names); };
  };
  return {
      {"node, nothing selected",
       none,
       node_at("X"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "align node"},
        {{1, 2}, "add to selection"},
        {{1, 3}, "multiple conc"},
        {{2, 0}, "set concentration"},
        {{2, 2}, "set concentration"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, 0, selected({"X"})},
        {1, kCtrl, selected({"X"})},
        {1, kShift | kCtrl, [](PointerCanvas &p) { EXPECT_EQ(p.node("X")->multi_conc, 1); }},
        {2, 0, [](PointerCanvas &p) { EXPECT_EQ(p.concentration_nodes, std::vector<Node *>{p.node("X")}); }},
        {2, kCtrl,
         [](PointerCanvas &p) { EXPECT_EQ(p.concentration_nodes, std::vector<Node *>{p.node("X")}); }},
        {3, kShift, [](PointerCanvas &p) { EXPECT_EQ(p.node("X")->display, 1); }}}},
      {"node in no reaction: no concentration",
       none,
       node_at("P"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "align node"},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{2, 0, [](PointerCanvas &p) { EXPECT_TRUE(p.concentration_nodes.empty()); }},
        {1, kShift | kCtrl, [](PointerCanvas &p) { EXPECT_EQ(p.node("P")->multi_conc, 0); }}}},
      {"node off its partner's line",
       none,
       node_at("Q"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "align node"},
        {{1, 2}, "add to selection"},
        {{1, 3}, "multiple conc"},
        {{2, 0}, "set concentration"},
        {{2, 2}, "set concentration"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kShift, [](PointerCanvas &p) { EXPECT_EQ(p.node("Q")->x, p.node("S")->x); }}}},
      {"shared node",
       none,
       node_at("K"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "align node"},
        {{1, 2}, "add to selection"},
        {{2, 1}, "show clones"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{2, kShift,
         [](PointerCanvas &p) {
           // After Shift with button 2 on a clone, every node labelled "K" must carry highlight
           // 239; the other nodes are not checked at this point.
           for (Node *n : p.net().nodes())
             if (plain_text(*n->label) == "K") {
               EXPECT_EQ(n->highlight, 239u);
             }
           // The help follows at once: the same press would now hide them, and does.
           const std::size_t slot = static_cast<std::size_t>(caption_index(2, 1));
           // The caption is read right after the press, with no new hover, so the press itself
           // must refresh the help.
           EXPECT_EQ(p.captions[slot], "hide clones");
           p.click(p.at(p.node("K")), 2, FL_SHIFT);
           // Hiding is checked over every node of the network, not just the clones: all must be
           // back at highlight 255.
           for (Node *n : p.net().nodes()) EXPECT_EQ(n->highlight, 255u);
           EXPECT_EQ(p.captions[slot], "show clones");
         }}}},
      {"node with another node selected",
       select("M"),
       node_at("P"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "add reaction"},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kShift,
         [](PointerCanvas &p) {
           // ASSERT rather than EXPECT, so the next line never reads the type of a null arc.
           ASSERT_NE(p.arc("M", "P"), nullptr);
           EXPECT_EQ(p.arc("M", "P")->type, kArcReaction);
         }},
        {1, kCtrl, selected({"M", "P"})}}},
      {"node selected alone",
       select("X"),
       node_at("X"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "align node"},
        {{1, 2}, "add to selection"},
        {{2, 0}, "set concentration"},
        {{2, 2}, "set concentration"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kCtrl, selected({})}}},
      {"side substrate with its reaction selected",
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       node_at("S"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "swap main reactant"},
        {{1, 2}, "add to selection"},
        {{2, 0}, "set concentration"},
        {{2, 2}, "set concentration"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kShift, [](PointerCanvas &p) { EXPECT_EQ(p.reaction_of("S")->destination(), p.node("Y")); }}}},
      {"protein with a reaction selected",
       [](PointerCanvas &p) { p.click(p.at(p.reaction_of("X"))); },
       node_at("P"),
       {{{1, 0}, "select reactant"},
        {{1, 1}, "change main prod."},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kShift, [](PointerCanvas &p) { EXPECT_EQ(p.reaction_of("X")->destination(), p.node("P")); }}}},
      {"node with a compartment selected",
       [](PointerCanvas &p) { p.click(on_compartment(p)); },
       node_at("P"),
       {{{1, 0}, "select reactant"},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change species"},
        {{3, 1}, "display molecule"},
        {{3, 2}, "set node colour"}},
       {{1, kShift, [](PointerCanvas &p) { EXPECT_FALSE(p.canvas().document().modified()); }}}},
      {"reaction, nothing selected",
       none,
       arc_of("X"),
       {{{1, 0}, "select reaction"},
        {{1, 1}, "show stoichiometry"},
        {{3, 0}, "change arc type"},
        {{3, 1}, "show kinetics"},
        {{3, 2}, "set arc colour"}},
       {{1, 0, selected({"arc"})},
        {1, kShift, [](PointerCanvas &p) { EXPECT_NE(p.reaction_of("X")->src_stoichiometry, nullptr); }}}},
      {"reaction without kinetics",
       none,
       arc_of("Q"),
       {{{1, 0}, "select reaction"},
        {{1, 1}, "show stoichiometry"},
        {{3, 0}, "change arc type"},
        {{3, 1}, "show kinetics"},
        {{3, 2}, "set arc colour"}},
       {{3, kShift, [](PointerCanvas &p) { EXPECT_NE(p.reaction_of("Q")->label, nullptr); }}}},
      {"catalysis arc, nothing selected",
       none,
       [](PointerCanvas &p) { return p.at(p.node("E")->arcs().front()); },
       {{{1, 0}, "select reaction"}, {{3, 0}, "change arc type"}, {{3, 2}, "set arc colour"}},
       {{1, kShift, [](PointerCanvas &p) { EXPECT_FALSE(p.canvas().document().modified()); }}}},
      {"reaction with a molecule selected",
       select("M"),
       arc_of("X"),
       {{{1, 0}, "select reaction"},
        {{1, 1}, "add sub/prod"},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change arc type"},
        {{3, 1}, "show kinetics"},
        {{3, 2}, "set arc colour"}},
       {{1, kShift,
         [](PointerCanvas &p) {
           // ASSERT on the count first, so front() is never taken from an empty arc list.
           ASSERT_EQ(p.node("M")->arc_count(), 1);
           EXPECT_EQ(p.node("M")->arcs().front()->type, kArcSubstrate);
         }},
        {1, kCtrl, selected({"M", "arc"})},
        {1, 0, selected({"arc"})}}},
      {"reaction with a protein selected",
       select("P"),
       arc_of("X"),
       {{{1, 0}, "select reaction"},
        {{1, 1}, "add a catalyser"},
        {{1, 2}, "add to selection"},
        {{3, 0}, "change arc type"},
        {{3, 1}, "show kinetics"},
        {{3, 2}, "set arc colour"}},
       {{1, kShift,
         [](PointerCanvas &p) {
           ASSERT_EQ(p.node("P")->arc_count(), 1);
           EXPECT_EQ(p.node("P")->arcs().front()->type, kArcCatalysis);
         }}}},
      {"reaction with a reactant it can give up selected",
       select("S"),
       arc_of("X"),
       {{{1, 0}, "select reaction"},
        {{1, 1}, "add sub/prod"},
        {{1, 2}, "add to selection"},
        {{2, 0}, "detach reactant"},
        {{3, 0}, "change arc type"},
        {{3, 1}, "show kinetics"},
        {{3, 2}, "set arc colour"}},
       {{2, 0, [](PointerCanvas &p) { EXPECT_EQ(p.net().node_count(), 10); }},
        {1, kShift,
         [](PointerCanvas &p) {
           // S is already a substrate of this reaction, so Shift with button 1 adds nothing and
           // must raise exactly this one alert.
           EXPECT_EQ(p.alerts, std::vector<std::string>{"These are already linked."});
         }}}},
      {"compartment",
       none,
       on_compartment,
       {{{1, 0}, "select comp."}, {{3, 0}, "set comp. shape"}, {{3, 2}, "set comp. colour"}},
       {{1, 0, selected({"comp"})}}},
      {"background, nothing selected",
       none,
       background,
       {{{1, 0}, "rubber band"}, {{3, 0}, "scroll network"}},
       {{1, 0, selected({"X", "Y"}),
         [](PointerCanvas &p, Point) {
           // A band around the centres of X and Y selects them.
           const Point from = p.at_network(p.node("X")->x - 30, p.node("X")->y - 40);
           // The band runs from 30 left and 40 above X's centre to 30 right and 40 below Y's
           // centre, in network units, and is dragged as window points.
           const Point to = p.at_network(p.node("Y")->x + 30, p.node("Y")->y + 40);
           drag_from(p, from, 1, to.x - from.x, to.y - from.y);
         }},
        {3, 0, [](PointerCanvas &) {},
         [](PointerCanvas &p, Point at) {
           // Button 3 on the background scrolls: a drag of 40 points to the left must lower the
           // network's x by exactly 40.
           const float x = p.net().x;
           drag_from(p, at, 3, -40, 0);
           EXPECT_FLOAT_EQ(p.net().x, x - 40);
         }}}},
      {"background, a node selected",
       select("X"),
       background,
       {{{1, 0}, "clear selection"}, {{2, 0}, "duplicate selection"}, {{3, 0}, "scroll network"}},
       {{1, 0, selected({})}, {2, 0, [](PointerCanvas &p) { EXPECT_EQ(p.net().node_count(), 10); }}}},
      {"background after selecting all",
       [](PointerCanvas &p) { p.canvas().select_all(); },
       background,
       {{{1, 0}, "move selection"}, {{2, 0}, "duplicate selection"}, {{3, 0}, "scroll network"}},
       {{1, 0, [](PointerCanvas &p) { EXPECT_EQ(p.canvas().selection_count(), p.net().node_count()); },
         [](PointerCanvas &p, Point at) {
           // With everything selected, a button 1 drag from the background moves the selection:
           // X's window point must move 20 left and the last journal record must be of kind 2.
           const int x = p.at(p.node("X")).x;
           drag_from(p, at, 1, -20, 0);
           EXPECT_EQ(p.at(p.node("X")).x, x - 20);
           EXPECT_EQ(p.records().back().kind, 2u);
         }}}},
      {"an arc's kinetic label",
       none,
       [](PointerCanvas &p) { return p.at_char(label_of(p.reaction_of("X")), 0); },
       {{{1, 0}, "edit text"}, {{3, 0}, "move label"}},
       {{1, 0, [](PointerCanvas &p) { EXPECT_EQ(p.canvas().edit_mode, 2); }},
        {3, 0, [](PointerCanvas &p) { EXPECT_NE(p.reaction_of("X")->label->x, 0); },
         [](PointerCanvas &p, Point at) { drag_from(p, at, 3, 12, 6); }}}},
      {"a node's label",
       none,
       [](PointerCanvas &p) { return p.at_char(label_of(p.node("X")), 0); },
       {{{1, 0}, "edit text"}, {{3, 0}, "change species"}, {{3, 2}, "set node colour"}},
       {{1, 0,
         [](PointerCanvas &p) {
           // Clicking a node's label enters text editing (edit_mode 2) and selects a single text
           // character rather than the node.
           EXPECT_EQ(p.canvas().edit_mode, 2);
           EXPECT_EQ(selection_labels(p.canvas()), std::vector<std::string>{"char"});
         }}}},
  };
}

// Each press gets a new PointerCanvas built from caption_sample, so a change made by one press
// never reaches the next one's hover or check.
TEST(HoverCaptions, EachPlaceAndTheSamePressAgree) {
  // The guard sets show_kinetics to 1 for the whole test, as the kinetic-label cases need shown
  // labels to hover over.
  const test_support::FlagGuard kinetics(show_kinetics, 1);
  for (const HoverCase &c : hover_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = captions(c.expected);
    // A fresh window for each press; the hover without modifiers is checked in the first one, before
    // its press's own hover, as a window of its own for it alone costs time and checks nothing more.
    bool plain_hover_checked = false;
    // Order matters: setup, then settle, then where, since where reads positions that settle can
    // move; the plain hover check runs only on the first call.
    const auto fresh_hover = [&](PointerCanvas &pc) {
      c.setup(pc);
      pc.settle();
      const Point at = c.where(pc);
      if (!plain_hover_checked) {
        plain_hover_checked = true;
        pc.hover(at);
        EXPECT_EQ(pc.captions, expected) << "without modifiers";
      }
      return at;
    };
    // A case without presses still gets one window, or its captions would never be checked.
    if (c.presses.empty()) {
      PointerCanvas pc(caption_sample);
      fresh_hover(pc);
    }
    for (const Press &press : c.presses) {
      SCOPED_TRACE("button " + std::to_string(press.button) + " state " + std::to_string(press.state));
      PointerCanvas pc(caption_sample);
      const Point at = fresh_hover(pc);
      // The hover is repeated with the press's modifiers held; the captions must still equal the
      // same list before the press is made.
      pc.hover(at, press.state);
      ASSERT_EQ(pc.captions, expected);
      if (press.act)
        press.act(pc, at);
      else
        pc.click(at, press.button, press.state);
      // The check runs after either the custom act or the default click at the hovered point.
      press.check(pc);
    }
  }
}

TEST(HoverCaptions, HighlightFollowsThePointerAndLeavesWithIt) {
  PointerCanvas pc(caption_sample);
  Node *x = pc.node("X");
  pc.hover(pc.at(x));
  EXPECT_EQ(pc.canvas().hovered, x);
  EXPECT_EQ(x->hovered, 1);
  // A plain hover gives caption_state 0; with Shift held it is 1, as the second hover shows.
  EXPECT_EQ(pc.caption_state, 0);
  // Onto the arc: one element highlighted at a time.
  Arque *r = pc.reaction_of("X");
  pc.hover(pc.at(r), FL_SHIFT);
  EXPECT_EQ(pc.canvas().hovered, r);
  EXPECT_EQ(x->hovered, 0);
  EXPECT_EQ(r->hovered, 1);
  EXPECT_EQ(pc.caption_state, 1);  // the modifier index goes with the captions
  // Onto the background.
  pc.hover(background(pc));
  EXPECT_EQ(pc.canvas().hovered, nullptr);
  EXPECT_EQ(r->hovered, 0);
  EXPECT_EQ(pc.captions, captions({{{1, 0}, "rubber band"}, {{3, 0}, "scroll network"}}));
  // Staying there sends the same captions again.
  const int calls = pc.caption_calls;
  pc.hover(background(pc));
  EXPECT_GT(pc.caption_calls, calls);
}

TEST(HoverCaptions, AKineticLabelIsFramedWhileThePointerIsOnIt) {
  const test_support::FlagGuard kinetics(show_kinetics, 1);
  PointerCanvas pc(caption_sample);
  Line *label = label_of(pc.reaction_of("X"));
  pc.hover(pc.at_char(label, 0));
  // Over a kinetic label the label becomes current_field, gets frame 1 and text_hover is set;
  // leaving for the background clears all three.
  EXPECT_EQ(pc.canvas().current_field, label);
  EXPECT_EQ(label->frame, 1);
  EXPECT_EQ(pc.canvas().text_hover, 1);
  pc.hover(background(pc));
  EXPECT_EQ(pc.canvas().current_field, nullptr);
  EXPECT_EQ(label->frame, 0);
  EXPECT_EQ(pc.canvas().text_hover, 0);
  // A node's label is text too, but never framed.
  Line *name = label_of(pc.node("X"));
  pc.hover(pc.at_char(name, 0));
  EXPECT_EQ(pc.canvas().text_hover, 1);
  EXPECT_EQ(pc.canvas().current_field, nullptr);
  EXPECT_EQ(name->frame, 0);
}

TEST(HoverCaptions, WithoutTheKeyboardFocusOnlyTheBackgroundHelpAndNoHighlight) {
  PointerCanvas pc(caption_sample);
  pc.hover(background(pc));
  // Focus is dropped in FLTK and FL_UNFOCUS is sent to the canvas directly; the ASSERT makes sure
  // has_focus is 0 before the pointer checks run.
  Fl::focus(nullptr);
  pc.canvas().handle(FL_UNFOCUS);
  ASSERT_EQ(pc.canvas().has_focus, 0);
  Node *x = pc.node("X");
  // Moving the pointer onto X without focus must neither hover it nor show node captions, only the
  // background's.
  gui::move(pc.window(), pc.at(x).x, pc.at(x).y);
  EXPECT_EQ(x->hovered, 0);
  EXPECT_EQ(pc.canvas().hovered, nullptr);
  EXPECT_EQ(pc.captions, captions({{{1, 0}, "rubber band"}, {{3, 0}, "scroll network"}}));
  // With a node selected: the selection's captions.
  x->set_selected(true);
  pc.canvas().selection.assign({x});
  pc.canvas().edit_mode = 0;
  gui::move(pc.window(), pc.at(x).x, pc.at(x).y);
  EXPECT_EQ(
      pc.captions,
      captions({{{1, 0}, "clear selection"}, {{2, 0}, "duplicate selection"}, {{3, 0}, "scroll network"}}));
  // With edit_mode set to 1 the first caption slot reads "move selection", and caption_state stays
  // 0 since no modifier is held.
  pc.canvas().edit_mode = 1;
  gui::move(pc.window(), pc.at(x).x, pc.at(x).y);
  EXPECT_EQ(pc.captions[0], "move selection");
  EXPECT_EQ(pc.caption_state, 0);
}

TEST(HoverCaptions, TheThirtyTwoActionNames) {
  // 33 entries: index 0 is the empty name and indices 1 to 32 must all be non-empty, which is
  // where the thirty-two of the test's name comes from.
  ASSERT_EQ(kActionNameCount, 33);
  EXPECT_STREQ(action_names[0], "");
  EXPECT_STREQ(action_names[1], "rubber band");
  EXPECT_STREQ(action_names[19], "fuse node");
  EXPECT_STREQ(action_names[32], "multiple conc");
  for (int i = 1; i < kActionNameCount; ++i) EXPECT_GT(std::string(action_names[i]).size(), 0u) << i;
}

}  // namespace
