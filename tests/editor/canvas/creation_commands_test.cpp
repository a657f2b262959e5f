// The creation commands of the tool bar on an empty canvas and on a canvas with a selected reaction:
// the node types, background colours, arcs, places and selection they leave, one snapshot each, and
// one undo that takes the whole piece away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/status.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::WorkFolder;
using keys_test::describe;
using keys_test::selection_names;
using Lines = std::vector<std::string>;

namespace {

class Creation : public canvas_test::ShownCanvasTest {
 protected:
  // What the repaint after a change does to the network: its origin and positions settle.
  void settle() { canvas_test::repaint(canvas()); }

  // A reaction S -> P of the given type, recorded, with the given elements selected.
  Arque *reaction(std::uint32_t type) {
    Node *s = canvas_test::add_node(net(), "S", kNodeMolecule | kNodeBorder, 60, 100);
    Node *p = canvas_test::add_node(net(), "P", kNodeMolecule | kNodeBorder, 200, 100);
    Node *e = canvas_test::add_node(net(), "E", kNodeProtein | kNodeBorder, 130, 40);
    Arque *r = s->add_arc(p, type);
    e->add_arc(r, kArcCatalysis);
    net().set_layout_dirty();
    net().draw(0, 0, false);
    EXPECT_TRUE(canvas().journal_snapshot());
    settle();
    return r;
  }
};

// A place as describe writes it.
std::string place(float x, float y) {
  char text[64];
  std::snprintf(text, sizeof text, "@%g,%g", static_cast<double>(x), static_cast<double>(y));
  return text;
}

// The operation leaves exactly the network described, adds one snapshot, and one undo gives back the
// text from before.
void expect_one_step(BioNetwork &canvas, const std::function<void()> &operation, const Lines &network,
                     const Lines &selection) {
  const std::string before = content_text(canvas);
  const std::uint32_t from = canvas.document().journal().position();
  operation();
  EXPECT_EQ(describe(*canvas.network), network);
  EXPECT_EQ(selection_names(canvas), selection);
  EXPECT_EQ(canvas.document().modified(), 1);
  const auto records = keys_test::records_since(canvas, from);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, 0u);
  canvas.undo();
  EXPECT_EQ(content_text(canvas), before);
}

TEST_F(Creation, PiecesOnAnEmptyCanvasAtTheViewsPlace) {
  // View origin (8, 8): the pieces go 200 and 50 units from the window's edges.
  struct Case {
    const char *name;
    std::function<void(BioNetwork &)> operation;
    Lines network;
    Lines selection;
  };
  const std::vector<Case> cases = {
      {"reaction",
       [](BioNetwork &c) { c.new_reaction("s", "p", "E"); },
       {"s t13 bg3 @192,88", "p t13 bg3 @325,88", "E t9 bg247 @256,42", "s>p 0x110 c0", "E>(s>p) 0x20 c0"},
       {"s", "p", "E"}},
      {"complex",
       [](BioNetwork &c) { c.new_complex("A", "B"); },
       {"[A|B] t9 bg215 @192,102", "  A t9 bg247 @10,14 -", "  B t9 bg247 @10,44 -"},
       {}},
      {"protein", [](BioNetwork &c) { c.new_node("protein", 9, 67, 0); }, {"protein t9 bg247 @192,42"}, {}},
      {"molecule",
       [](BioNetwork &c) { c.new_node("molecule", 13, 67, 0); },
       {"molecule t13 bg3 @192,42"},
       {}},
      {"gene", [](BioNetwork &c) { c.new_node("gene", 5, 67, 0); }, {"gene t5 bg7 @192,42"}, {}},
      {"receptor",
       [](BioNetwork &c) { c.new_node("receptor", 17, 67, 0); },
       {"receptor t17 bg207 @192,42"},
       {}},
      {"plain text", [](BioNetwork &c) { c.new_node("note", 0, 67, 0); }, {"note t0 bg7 @192,42"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    net().x = net().y = 8;
    expect_one_step(
        canvas(), [&] { c.operation(canvas()); }, c.network, c.selection);
    EXPECT_EQ(net().node_count(), 0);
  }
}

TEST_F(Creation, NewReactionSelectsItsThreeNodesInRubberBandMode) {
  Node *old = canvas_test::add_node(net(), "old", 9, 300, 300);
  keys_test::select(canvas(), {old});
  canvas().edit_mode = 0;
  int reported = -1;
  canvas().selection_callback = [](BioNetwork *c, int count) {
    c->user_data(reinterpret_cast<void *>(count));
  };
  canvas().new_reaction("s", "p", "E");
  reported = static_cast<int>(reinterpret_cast<std::intptr_t>(canvas().user_data()));
  EXPECT_EQ(selection_names(canvas()), (Lines{"s", "p", "E"}));
  EXPECT_FALSE(old->selected);
  for (Char *node : canvas().selection) EXPECT_TRUE(node->selected);
  EXPECT_EQ(canvas().edit_mode, 1);
  EXPECT_EQ(reported, 3);
  // Labels in the default label style.
  Node *s = keys_test::node_named(net(), "s");
  auto &label = static_cast<Line &>(*s->label);
  EXPECT_EQ(label.child(0)->font, 67u);
  EXPECT_EQ(label.child(0)->colour, 0u);
  EXPECT_EQ(label.parent, s);
}

TEST_F(Creation, PlacesWhenTheViewIsScrolledPastTheLimits) {
  struct Case {
    float x, y;
    std::function<void(BioNetwork &)> operation;
    std::string first_line;
  };
  auto node = [](BioNetwork &c) { c.new_node("n", 13, 67, 0); };
  auto complex = [](BioNetwork &c) { c.new_complex("A", "B"); };
  auto reaction = [](BioNetwork &c) { c.new_reaction("s", "p", "E"); };
  const std::vector<Case> cases = {
      // 200 - x = 8 is not beyond the limit 8: the fixed place 30.
      {192, 42, node, "n t13 bg3 @30,30"},
      {191.5f, 41.5f, node, "n t13 bg3 @8,8"},
      {192, 42, reaction, "s t13 bg3 @30,76"},
      // A complex's limit is 10; its vertical test uses 100 - y, its place 110 - y.
      {190, 95, complex, "[A|B] t9 bg215 @30,50"},
      {189, 80, complex, "[A|B] t9 bg215 @11,30"},
      {-50.7f, -20.2f, complex, "[A|B] t9 bg215 @250,130"},
      {-50.7f, -20.2f, node, "n t13 bg3 @250,70"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.first_line);
    net().x = c.x;
    net().y = c.y;
    c.operation(canvas());
    ASSERT_FALSE(describe(net()).empty());
    EXPECT_EQ(describe(net()).front(), c.first_line);
    canvas().undo();
    ASSERT_EQ(net().node_count(), 0);
  }
}

TEST_F(Creation, SubstrateOrProductForTheSelectedReaction) {
  struct Case {
    std::uint32_t reaction_type;
    const char *text;
    std::uint32_t arc_type;
    std::uint32_t written_type;
  };
  const std::vector<Case> cases = {
      {kArcReaction, "sub", 0x200, 0x200},
      {kArcReaction, "prod", 0x401, 0x401},
      {kArcReversibleReaction, "sub", 0x200, 0x211},
      {kArcReversibleReaction, "prod", 0x401, 0x411},
      // A transport has bit 0x10 but is not reversible.
      {kArcTransport, "sub", 0x200, 0x200},
      {kArcTransport, "prod", 0x401, 0x401},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.reaction_type));
    Arque *r = reaction(c.reaction_type);
    keys_test::select(canvas(), {r});
    // Below the main substrate for a substrate, below the main product for a product.
    Node *end = c.arc_type == 0x200 ? r->source() : static_cast<Node *>(r->destination());
    Lines expected = describe(net());
    expected.insert(expected.begin() + 3,
                    std::string(c.text) + " t13 bg3 " + place(std::trunc(end->x), std::trunc(end->y + 40)));
    char arc[64];
    std::snprintf(arc, sizeof arc, "%s>(S>P) 0x%x c0", c.text, c.written_type);
    expected.push_back(arc);
    expect_one_step(canvas(),
                    [&] {
                      canvas().add_reaction_end(c.text, c.arc_type);
                      EXPECT_TRUE(r->selected);
                    },
                    expected, {"S>P"});
    // Back to an empty canvas for the next case.
    canvas().undo();
    ASSERT_EQ(net().node_count(), 0);
  }
}

TEST_F(Creation, AddReactionEndWantsOneReactionOfThisNetwork) {
  Arque *r = reaction(kArcReaction);
  Arque *catalysis = keys_test::arc_named(net(), "E>(S>P)");
  Node *s = keys_test::node_named(net(), "S");
  const std::vector<std::vector<Char *>> selections = {{}, {r, s}, {catalysis}, {s}};
  for (const auto &selected : selections) {
    SCOPED_TRACE(selected.size());
    canvas().selection = selected;
    const std::string before = content_text(canvas());
    const std::uint32_t end = canvas().document().journal().end();
    canvas().add_reaction_end("prod", 0x401);
    EXPECT_EQ(content_text(canvas()), before);
    EXPECT_EQ(canvas().document().journal().end(), end);
  }
  canvas().selection.clear();
}

TEST_F(Creation, NodesGoIntoTheSelectedComplex) {
  canvas().new_complex("A", "B");
  settle();
  Node *complex = net().nodes().front();
  keys_test::select(canvas(), {complex});
  expect_one_step(canvas(), [&] { canvas().new_node("molecule", 13, 0x2b, 4); },
                  {"[A|B|molecule] t9 bg215 " + place(complex->x, complex->y), "  A t9 bg247 @10,14 -",
                   "  B t9 bg247 @10,44 -", "  molecule t13 bg3 @40,30"},
                  {"[A|B|molecule]"});
  // The label takes the style the tool bar passes.
  canvas().redo();
  Node *molecule = keys_test::node_named(net(), "molecule");
  ASSERT_NE(molecule, nullptr);
  EXPECT_EQ(static_cast<Line &>(*molecule->label).child(0)->font, 0x2bu);
  EXPECT_EQ(static_cast<Line &>(*molecule->label).child(0)->colour, 4u);
  // A reaction selected instead: the node goes to the canvas's network, at the view's place.
  Arque *r = reaction(kArcReaction);
  keys_test::select(canvas(), {r});
  net().x = net().y = 8;
  canvas().new_node("gene", 5, 67, 0);
  EXPECT_EQ(describe(net()).at(7), "gene t5 bg7 @192,42");
}

TEST_F(Creation, TheInnerProteinsOfAComplexCannotBePointedAt) {
  canvas().new_complex("A", "B");
  Node *complex = net().nodes().front();
  auto &inner = static_cast<Network &>(*complex->label);
  net().draw(0, 0, false);
  for (Node *protein : inner.nodes()) {
    float left, top;
    int right, bottom;
    protein->bounds(left, top, right, bottom);
    // Over the inner protein's box: the hit test answers the complex or its text, never the protein.
    const float x = complex->x - complex->width() / 2 + protein->x,
                y = complex->y - complex->height() / 2 + protein->y;
    Line *line = nullptr;
    Char *element = nullptr;
    float x_out = 0;
    Char *found = net().find(x, y, &line, &element, &x_out);
    EXPECT_NE(found, protein);
    EXPECT_FALSE(protein->is_selectable());
  }
}

TEST_F(Creation, EachPieceIsUndoneAloneAndRedoneWhole) {
  canvas().new_reaction("s", "p", "E");
  settle();
  const std::string one = content_text(canvas());
  canvas().new_complex("A", "B");
  settle();
  const std::string two = content_text(canvas());
  keys_test::select(canvas(), {keys_test::arc_named(net(), "s>p")});
  canvas().add_reaction_end("sub", 0x200);
  settle();
  const std::string three = content_text(canvas());
  canvas().new_node("gene", 5, 67, 0);
  settle();
  const std::string four = content_text(canvas());
  canvas().undo();
  EXPECT_EQ(content_text(canvas()), three);
  canvas().undo();
  EXPECT_EQ(content_text(canvas()), two);
  canvas().undo();
  EXPECT_EQ(content_text(canvas()), one);
  canvas().redo();
  canvas().redo();
  canvas().redo();
  EXPECT_EQ(content_text(canvas()), four);
}

}  // namespace
