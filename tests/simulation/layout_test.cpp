// The layout's forest: successors, roots, grouping reactions, components, depth levels and the
// final order, for the written cases; and the measures the placement uses.
#include "simulation/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "read_test_support.h"
#include "simulation/import_reader.h"
#include "simulation/model_records.h"

namespace {

std::string printable(const std::string &name) {
  return name.size() == 4 && name[3] == '\0' ? name.substr(0, 3) : name;
}

std::string reaction_name(const LayoutReaction *r) {
  std::string s = r->model->enzyme ? printable(r->model->enzyme->name) + ":" : std::string();
  return s + printable(r->first_substrate()->name) + ">" + printable(r->first_product()->name);
}

// One item per reaction in list order: "E:A>B root c0 d3 [F:B>C]".
std::string forest(ModelLayout &layout) {
  std::string out;
  for (const LayoutReaction *r : layout.reactions()) {
    if (!out.empty()) out += "; ";
    out += reaction_name(r) + (r->root ? " root" : "") + " c" + std::to_string(r->component) + " d" +
           std::to_string(r->depth);
    if (!r->successors.empty()) {
      out += " [";
      for (std::size_t i = 0; i < r->successors.size(); ++i)
        out += (i ? " " : "") + reaction_name(r->successors[i]);
      out += "]";
    }
    if (!r->inhibitors.empty()) {
      out += " inh";
      for (const ModelSpecies *s : r->inhibitors) out += " " + s->name;
    }
  }
  return out;
}

std::string layout_of(const std::string &model) {
  StatusCapture status;
  import_reset();
  EXPECT_TRUE(import_parse_text(model.c_str())) << status.message();
  ModelLayout layout;
  EXPECT_TRUE(layout.layout_model());
  for (const LayoutReaction *r : layout.reactions()) EXPECT_FALSE(r->visited);
  std::string out = forest(layout);
  import_reset();
  return out;
}

TEST(Layout, ForestOfTheWrittenCases) {
  struct Case {
    const char *model;
    const char *forest;
  };
  const Case cases[] = {
      {"E : A -> B; F : B -> C; G : C -> D;", "E:A>B root c0 d3 [F:B>C]; F:B>C c0 d2 [G:C>D]; G:C>D c0 d1"},
      // Two sources from A: one grouping reaction, the later-numbered source first.
      {"E : A -> B; F : A -> C;", "enz:foo>A root c0 d2 [F:A>C E:A>B]; F:A>C c0 d1; E:A>B c0 d1"},
      // The larger component goes first among equal depths.
      {"E : A -> B; F : A -> C; G : A -> D; K : X -> Y;",
       "enz:foo>A root c1 d2 [G:A>D F:A>C E:A>B]; G:A>D c1 d1; F:A>C c1 d1; E:A>B c1 d1; K:X>Y root c0 d1"},
      // A reaction making its own first substrate: no root reaches it, so it roots a component.
      {"E : A -> A; F : B -> C;", "F:B>C root c0 d1; E:A>A root c1 d1"},
      // Two cycles: each is a component of its own, rooted at its first reaction in list order.
      {"E : A -> B; F : B -> A; G : C -> D; H : D -> C;",
       "H:D>C root c0 d3 [G:C>D]; F:B>A root c1 d3 [E:A>B]; G:C>D c0 d2 [H:D>C]; E:A>B c1 d2 [F:B>A]"},
      // K is reached twice under one root: the second time it counts 1, its successor L
      // notwithstanding.
      {"E : A -> B; F : B -> C; G : B -> X; H : X -> C; K : C -> D; L : D -> Y;",
       "E:A>B root c0 d4 [G:B>X F:B>C]; G:B>X c0 d3 [H:X>C]; F:B>C c0 d3 [K:C>D]; H:X>C c0 d2 [K:C>D]; "
       "L:D>Y c0 d1; K:C>D c0 d1 [L:D>Y]"},
      // An inhibition of an enzyme that catalyses two reactions inhibits both; mass action none.
      {"E : A -> B; E : C -> D; E : I | 1 mM; A -> X | 1;",
       "enz:foo>A root c1 d2 [A>X E:A>B]; A>X c1 d1; E:A>B c1 d1 inh I; E:C>D root c0 d1 inh I"},
  };
  for (const Case &c : cases) EXPECT_EQ(layout_of(c.model), c.forest) << c.model;
}

TEST(Layout, GroupingReactionRecord) {
  import_reset();
  ASSERT_TRUE(import_parse_text("E : A -> B; F : A -> C; G : X -> Y;"));
  ModelLayout layout;
  ASSERT_TRUE(layout.layout_model());
  EXPECT_EQ(layout.added_reactions(), 1u);
  EXPECT_EQ(import_tables.added_boundary, 4u);
  const LayoutReaction *g = layout.reactions().front();
  ASSERT_TRUE(ModelLayout::added_by_layout(*g));
  EXPECT_EQ(g->first_substrate()->name, std::string("foo", 4));
  EXPECT_EQ(g->model->enzyme->name, std::string("enz", 4));
  EXPECT_EQ(g->first_product()->name, "A");
  EXPECT_EQ(g->model->turnover, 0.0f);
  EXPECT_EQ(layout.component_size(g->component), 3u);
  import_reset();
}

TEST(Layout, StepLengths) {
  import_reset();
  ASSERT_TRUE(import_parse_text("E : A -> B; Enzyme : AA + C -> BBB; A -> B | 1; A + C -> B | 1;"));
  ModelLayout layout;
  std::vector<LayoutReaction *> r = layout.reactions();
  EXPECT_EQ(ModelLayout::node_spacing(*r[0], kLayoutRight), 100u + 4 * 2);
  EXPECT_EQ(ModelLayout::node_spacing(*r[0], kLayoutDown), 155u);
  EXPECT_EQ(ModelLayout::node_spacing(*r[0], kLayoutUp), 155u);
  // A second substrate widens the base to 200; a long enzyme name wins over it.
  EXPECT_EQ(ModelLayout::node_spacing(*r[1], kLayoutLeft), 200u + 4 * 5);
  EXPECT_EQ(ModelLayout::node_spacing(*r[2], kLayoutRight), 100u + 4 * 2);
  EXPECT_EQ(ModelLayout::node_spacing(*r[3], kLayoutRight), 200u + 4 * 2);
  import_reset();
  ASSERT_TRUE(import_parse_text("Abcdefghijklmnopqrstuvwxyz0123456789 : A -> B;"));
  ModelLayout long_enzyme;
  EXPECT_EQ(ModelLayout::node_spacing(*long_enzyme.reactions()[0], kLayoutRight), 6u * 36 + 4 * 2);
  import_reset();
}

TEST(Layout, MergeSortIsStable) {
  struct Item {
    int key;
    int order;
  };
  std::vector<Item> items;
  for (int i = 0; i < 37; ++i) items.push_back({(i * 7) % 5, i});
  std::vector<Item *> p;
  for (Item &i : items) p.push_back(&i);
  merge_sort_pointers(p, [](const Item *a, const Item *b) { return a->key - b->key; });
  for (std::size_t i = 1; i < p.size(); ++i) {
    ASSERT_LE(p[i - 1]->key, p[i]->key);
    if (p[i - 1]->key == p[i]->key) {
      EXPECT_LT(p[i - 1]->order, p[i]->order);
    }
  }
}

}  // namespace
