// The element commands: fog and unfog, colouring the reactants by role, aligning, sharing clones and
// deleting the selection, each compared as native text with the network it must give, undone back to
// the text before and redone; and the cases where nothing changes and nothing is recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::WorkFolder;

namespace {

// Every network here has an unlabelled node whose box starts 5 units from the top-left corner, so
// that the repaint's origin settling (the left and top box edges brought to 5) moves nothing.
const char kReaction[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{S}-]\n"
    "[S3 0 200 100 0 7 13{P}-]\n"
    "[S4 1 130 40 0 7 9{E}-]\n"
    "[S5 0 300 40 0 7 9{L}-]\n"
    "[A6 0 272 2 2 3{}{}]\n"
    "[A7 0 32 2 4 6{}{}]]\n";
// Fogging S fogs its arc, what acts on the arc, and every node whose arcs are all fogged; L has no
// arcs and stays clear.
const char kReactionFogged[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{S}-F]\n"
    "[S3 0 200 100 0 7 13{P}-F]\n"
    "[S4 1 130 40 0 7 9{E}-F]\n"
    "[S5 0 300 40 0 7 9{L}-]\n"
    "[A6 0 272 2 2 3F{}{}]\n"
    "[A7 0 32 2 4 6F{}{}]]\n";
// Clearing the fog clears it wherever there are arcs; the fogged L has none and stays fogged.
const char kReactionAllFogged[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{S}-F]\n"
    "[S3 0 200 100 0 7 13{P}-F]\n"
    "[S4 1 130 40 0 7 9{E}-F]\n"
    "[S5 0 300 40 0 7 9{L}-F]\n"
    "[A6 0 272 2 2 3F{}{}]\n"
    "[A7 0 32 2 4 6F{}{}]]\n";
const char kReactionUnfogged[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{S}-]\n"
    "[S3 0 200 100 0 7 13{P}-]\n"
    "[S4 1 130 40 0 7 9{E}-]\n"
    "[S5 0 300 40 0 7 9{L}-F]\n"
    "[A6 0 272 2 2 3{}{}]\n"
    "[A7 0 32 2 4 6{}{}]]\n";

// A -> B -> C with the protein D catalysing the first step, and the molecule M on its own.
const char kPathway[] =
    "[N6 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{A}-]\n"
    "[S3 1 200 100 0 7 13{B}-]\n"
    "[S4 0 340 100 0 7 13{C}-]\n"
    "[S5 1 200 40 0 7 9{D}-]\n"
    "[S6 0 340 200 0 7 13{M}-]\n"
    "[A7 0 272 2 2 3{}{}]\n"
    "[A8 0 272 2 3 4{}{}]\n"
    "[A9 0 32 2 5 7{}{}]]\n";
// Consumed A, produced C, both B; the protein and the molecule without reactions keep theirs.
const char kPathwayColoured[] =
    "[N6 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 #ffc775 13{A}-]\n"
    "[S3 1 200 100 0 3 13{B}-]\n"
    "[S4 0 340 100 0 #ffa5ff 13{C}-]\n"
    "[S5 1 200 40 0 7 9{D}-]\n"
    "[S6 0 340 200 0 7 13{M}-]\n"
    "[A7 0 272 2 2 3{}{}]\n"
    "[A8 0 272 2 3 4{}{}]\n"
    "[A9 0 32 2 5 7{}{}]]\n";

// A is 20 right of B and 100 above it: it snaps onto B's vertical; C is 40 left of D and 10 above it:
// it snaps onto D's horizontal.
const char kCrooked[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 100 60 0 7 9{A}-]\n"
    "[S3 0 120 160 0 7 9{B}-]\n"
    "[S4 1 240 60 0 7 9{C}-]\n"
    "[S5 0 280 70 0 7 9{D}-]\n"
    "[A6 0 272 2 2 3{}{}]\n"
    "[A7 0 272 2 4 5{}{}]]\n";
const char kAligned[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 120 60 0 7 9{A}-]\n"
    "[S3 0 120 160 0 7 9{B}-]\n"
    "[S4 1 240 70 0 7 9{C}-]\n"
    "[S5 0 280 70 0 7 9{D}-]\n"
    "[A6 0 272 2 2 3{}{}]\n"
    "[A7 0 272 2 4 5{}{}]]\n";

// Two proteins X are clones; the two Y are of different kinds and are not.
const char kClones[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 0 60 60 0 7 9{X}-]\n"
    "[S3 0 200 60 0 7 9{X}-]\n"
    "[S4 0 60 140 0 7 13{Y}-]\n"
    "[S5 0 200 140 0 7 9{Y}-]]\n";
const char kShared[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 0 60 60 0 7 11{X}-]\n"
    "[S3 0 200 60 0 7 11{X}-]\n"
    "[S4 0 60 140 0 7 13{Y}-]\n"
    "[S5 0 200 140 0 7 9{Y}-]]\n";

// A reaction with its catalyst, and a complex of K1 and K2.
const char kWithComplex[] =
    "[N5 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 1 60 100 0 7 13{S}-]\n"
    "[S3 0 200 100 0 7 13{P}-]\n"
    "[S4 1 130 40 0 7 9{E}-]\n"
    "[S5 0 30 50 0 215 9[N2 0 2 5 4\n"
    "[S6 0 10 14 0 247 9{K1}-.]\n"
    "[S7 0 10 44 0 247 9{K2}-.]]-]\n"
    "[A8 0 272 2 2 3{}{}]\n"
    "[A9 0 32 2 4 8{}{}]]\n";
// The catalyst and the reaction deleted (the catalysis arc goes with them); the complex's inner
// protein, selected too, cannot be deleted on its own.
const char kDeleted[] =
    "[N4 0 2 0 0\n"
    "[S1 0 6 6 0 7 0--]\n"
    "[S2 0 60 100 0 7 13{S}-]\n"
    "[S3 0 200 100 0 7 13{P}-]\n"
    "[S4 0 30 50 0 215 9[N2 0 2 5 4\n"
    "[S5 0 10 14 0 247 9{K1}-.]\n"
    "[S6 0 10 44 0 247 9{K2}-.]]-]]\n";

class ElementCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    window_ = std::make_unique<CanvasWindow>();
    window_->show();
  }
  BioNetwork &canvas() { return window_->canvas(); }
  Network &net() { return *canvas().network; }

  // The text loaded as a file's would be, recorded and repainted.
  void load(const char *text) {
    canvas().load_text(text, false);
    ASSERT_TRUE(canvas().journal_snapshot());
    canvas_test::repaint(canvas());
    ASSERT_TRUE(canvas().save_file(folder_.file("loaded.net").c_str()));
  }

  WorkFolder folder_;
  std::unique_ptr<CanvasWindow> window_;
};

TEST_F(ElementCommands, EachGivesItsNetworkAndIsUndoneAndRedone) {
  struct Case {
    const char *name;
    const char *before;
    std::vector<std::string> selected;  // names of the elements selected first
    std::function<void(BioNetwork &)> command;
    const char *after;
  };
  const std::vector<Case> cases = {
      {"fog", kReaction, {"S"}, [](BioNetwork &c) { c.fog_selection(1); }, kReactionFogged},
      {"fog an arc", kReaction, {"S>P"}, [](BioNetwork &c) { c.fog_selection(1); }, kReactionFogged},
      {"unfog", kReactionAllFogged, {"P"}, [](BioNetwork &c) { c.fog_selection(0); }, kReactionUnfogged},
      {"colour reactants",
       kPathway,
       {},
       [](BioNetwork &c) { c.colour_reactants(0xFFC77500, 0xFFA5FF00, 3); },
       kPathwayColoured},
      {"align", kCrooked, {}, [](BioNetwork &c) { c.align_nodes(); }, kAligned},
      {"share clones", kClones, {}, [](BioNetwork &c) { c.share_clones(); }, kShared},
      {"delete", kWithComplex, {"E", "S>P", "K1"}, [](BioNetwork &c) { c.delete_selection(); }, kDeleted},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.before);
    ASSERT_EQ(content_text(canvas()), c.before);
    std::vector<Char *> selected;
    for (const std::string &name : c.selected) {
      Char *element = keys_test::node_named(net(), name);
      if (!element) element = keys_test::arc_named(net(), name);
      ASSERT_NE(element, nullptr) << name;
      selected.push_back(element);
    }
    canvas().selection = selected;
    for (Char *element : selected) element->set_selected(true);
    ASSERT_TRUE(canvas().journal_selection());
    const std::uint32_t from = canvas().document().journal().position();

    c.command(canvas());
    EXPECT_EQ(content_text(canvas()), c.after);
    EXPECT_EQ(canvas().document().modified(), 1);
    const auto records = keys_test::records_since(canvas(), from);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, 0u);

    canvas().undo();
    EXPECT_EQ(content_text(canvas()), c.before);
    EXPECT_EQ(keys_test::selection_names(canvas()), c.selected);
    canvas().redo();
    EXPECT_EQ(content_text(canvas()), c.after);
  }
}

TEST_F(ElementCommands, WhatChangesNothingRecordsNothing) {
  struct Case {
    const char *name;
    const char *text;
    std::vector<std::string> selected;
    std::function<void(BioNetwork &)> command;
  };
  const std::vector<Case> cases = {
      {"fog what is fogged", kReactionFogged, {"S", "P"}, [](BioNetwork &c) { c.fog_selection(1); }},
      {"fog nothing selected", kReaction, {}, [](BioNetwork &c) { c.fog_selection(1); }},
      {"unfog what is clear", kReaction, {"E"}, [](BioNetwork &c) { c.fog_selection(0); }},
      {"align what is aligned", kAligned, {}, [](BioNetwork &c) { c.align_nodes(); }},
      {"share what is shared", kShared, {}, [](BioNetwork &c) { c.share_clones(); }},
      {"delete an inner protein", kWithComplex, {"K2"}, [](BioNetwork &c) { c.delete_selection(); }},
      {"delete nothing", kWithComplex, {}, [](BioNetwork &c) { c.delete_selection(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.text);
    for (const std::string &name : c.selected) {
      Node *node = keys_test::node_named(net(), name);
      canvas().selection.push_back(node);
      node->set_selected(true);
    }
    const std::uint32_t end = canvas().document().journal().end();
    c.command(canvas());
    EXPECT_EQ(content_text(canvas()), c.text);
    EXPECT_EQ(canvas().document().journal().end(), end);
    EXPECT_EQ(canvas().document().modified(), 0);
    EXPECT_EQ(canvas().selection.size(), c.selected.size());
  }
}

TEST_F(ElementCommands, FogLeavesRubberBandMode) {
  load(kReaction);
  keys_test::select(canvas(), {keys_test::node_named(net(), "L")});
  canvas().edit_mode = 1;
  canvas().fog_selection(1);
  EXPECT_EQ(canvas().edit_mode, 0);
  EXPECT_TRUE(keys_test::node_named(net(), "L")->foggy);
}

TEST_F(ElementCommands, DeletingForgetsWhatPointedIntoTheDeletedElements) {
  load(kWithComplex);
  Node *e = keys_test::node_named(net(), "E");
  Arque *reaction = keys_test::arc_named(net(), "S>P");
  Arque *catalysis = keys_test::arc_named(net(), "E>(S>P)");
  // The pointer over the catalysis arc, which goes with its node, and the framed field on the
  // reaction's kinetic label.
  canvas().hovered = catalysis;
  catalysis->hovered = 1;
  reaction->fill_label(reaction->label, "k", 67, 0);
  canvas().current_field = static_cast<Line *>(reaction->label.get());
  canvas().edited_line = static_cast<Line *>(reaction->label.get());
  keys_test::select(canvas(), {e, reaction});
  canvas().delete_selection();
  EXPECT_EQ(canvas().hovered, nullptr);
  EXPECT_EQ(canvas().current_field, nullptr);
  EXPECT_EQ(canvas().edited_line, nullptr);
  EXPECT_TRUE(canvas().selection.empty());
  EXPECT_EQ(net().node_count(), 4);
  // A survivor under the pointer stays hovered.
  load(kWithComplex);
  Node *s_node = keys_test::node_named(net(), "S");
  canvas().hovered = s_node;
  keys_test::select(canvas(), {keys_test::node_named(net(), "E")});
  canvas().delete_selection();
  EXPECT_EQ(canvas().hovered, s_node);
}

}  // namespace
