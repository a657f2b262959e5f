// Imported models against their golden native texts: the written layout examples (a single
// reaction, chains sharing a species, grouping reactions, stacked trees, an empty model) and the
// decorations of a node (roles, values, display) and of a reaction (inhibitors, further substrates
// and products, mass action).
#include <gtest/gtest.h>

#include <string>

#include "import_native_check.h"
#include "import_test_support.h"
#include "platform/platform.h"

namespace {

const char *const kGoldenModels[] = {"single",  "chain", "converging", "grouping",
                                     "stacked", "empty", "decorated",  "mass_action"};

TEST(ImportGolden, TextAndFileGiveTheGoldenNetwork) {
  for (const char *name : kGoldenModels) {
    SCOPED_TRACE(name);
    const std::string model = read_fixture(std::string("import_") + name + ".ssa");
    const std::string golden = read_fixture(std::string("import_") + name + ".net");
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(golden.empty());

    ImportOutcome text = import_text(model);
    ASSERT_TRUE(text.ok) << text.message;
    EXPECT_EQ(text.text, golden);
    CheckedNetwork net = check_native_text(text.text);
    EXPECT_EQ(net.error, "");
    EXPECT_EQ(net.version, "1.2");

    std::string path = std::string(TEST_DATA_DIR) + "/import_" + name + ".ssa";
    std::string out(1 << 20, '\0');
    ImportedModel found;
    ASSERT_TRUE(import_reaction_file(path.c_str(), &out[0], static_cast<int>(out.size()), found));
    EXPECT_EQ(std::string(out.c_str()), golden);
  }
}

// The written example coordinates, read back from the text rather than from the golden file.
TEST(ImportGolden, WrittenLayoutExamples) {
  ImportOutcome single = import_text("E : A -> B | 0.5 mM - 10;");
  ASSERT_TRUE(single.ok);
  CheckedNetwork n = check_native_text(single.text);
  ASSERT_EQ(n.error, "");
  ASSERT_EQ(n.nodes.size(), 3u);
  EXPECT_EQ(n.header_nodes, 3);
  const CheckedNode &a = n.nodes[0], &b = n.nodes[1], &e = n.nodes[2];
  EXPECT_EQ(a.label.text, "A");
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(a.arcs, 1);
  EXPECT_EQ(a.background, "#ffff00");
  EXPECT_EQ(a.x, 60);
  EXPECT_EQ(a.y, 70);
  EXPECT_EQ(b.id, 2);
  EXPECT_EQ(b.arcs, 0);
  EXPECT_EQ(b.x, 168);
  EXPECT_EQ(b.y, 70);
  EXPECT_EQ(e.id, 3);
  EXPECT_EQ(e.background, "247");
  EXPECT_EQ(e.type, 9);
  EXPECT_EQ(e.x, 114);
  EXPECT_EQ(e.y, 20);
  for (const CheckedNode &node : n.nodes) EXPECT_EQ(node.user_data, "0 uM");
  ASSERT_EQ(n.arcs.size(), 2u);
  EXPECT_EQ(n.arcs[0].id, 4);
  EXPECT_EQ(n.arcs[0].type, 272);
  EXPECT_EQ(n.arcs[0].source, 1);
  EXPECT_EQ(n.arcs[0].destination, 2);
  EXPECT_EQ(n.arcs[0].label.text, "500 uM");
  EXPECT_EQ(n.arcs[0].second.text, "10");
  EXPECT_EQ(n.arcs[1].id, 5);
  EXPECT_EQ(n.arcs[1].type, 32);
  EXPECT_EQ(n.arcs[1].source, 3);
  EXPECT_EQ(n.arcs[1].destination, 4);
  EXPECT_EQ(n.arcs[1].label.text, "");

  // A chain shares the node of B; X -> B converges into it from 155 below.
  ImportOutcome conv = import_text("G : X -> B; F : B -> C; E : A -> B;");
  ASSERT_TRUE(conv.ok);
  n = check_native_text(conv.text);
  ASSERT_EQ(n.error, "");
  const CheckedNode *nb = n.node_named("B"), *nx = n.node_named("X"), *nc = n.node_named("C");
  ASSERT_TRUE(nb && nx && nc);
  EXPECT_EQ(nx->x, nb->x);
  EXPECT_EQ(nx->y, nb->y + 155);
  EXPECT_EQ(nc->y, nb->y);
  EXPECT_GT(nc->x, nb->x);
  int arcs_into_b = 0, arcs_out_of_b = 0;
  for (const CheckedArc &arc : n.arcs) {
    arcs_into_b += arc.type == 272 && arc.destination == nb->id;
    arcs_out_of_b += arc.type == 272 && arc.source == nb->id;
  }
  EXPECT_EQ(arcs_into_b, 2);
  EXPECT_EQ(arcs_out_of_b, 1);

  // Two trees: the second tree's top (its enzyme) lies 50 below the first tree's bottom.
  ImportOutcome trees = import_text("E : A -> B; F : C -> D;");
  ASSERT_TRUE(trees.ok);
  n = check_native_text(trees.text);
  ASSERT_EQ(n.error, "");
  EXPECT_EQ(n.node_named("C")->y, 70);
  EXPECT_EQ(n.node_named("A")->y, 170);
  EXPECT_EQ(n.nodes[5].label.text, "E");
  EXPECT_EQ(n.nodes[5].y, 70 + 50);
}

// A vertical reaction's first successor goes on down, its second turns right, its third left.
TEST(ImportGolden, BranchesOfAVerticalReaction) {
  ImportOutcome out = import_text(
      "E : A -> B; E : B -> C1; E : C1 -> X; E : X -> Y; F : B -> C2;\n"
      "G : C2 -> D1; G : C2 -> D2; G : C2 -> D3;");
  ASSERT_TRUE(out.ok) << out.message;
  CheckedNetwork n = check_native_text(out.text);
  ASSERT_EQ(n.error, "");
  const CheckedNode *b = n.node_named("B"), *c1 = n.node_named("C1"), *c2 = n.node_named("C2");
  const CheckedNode *d1 = n.node_named("D1"), *d2 = n.node_named("D2"), *d3 = n.node_named("D3");
  ASSERT_TRUE(b && c1 && c2 && d1 && d2 && d3);
  EXPECT_EQ(c1->y, b->y);
  EXPECT_GT(c1->x, b->x);
  EXPECT_EQ(c2->x, b->x);
  EXPECT_EQ(c2->y, b->y + 155);
  EXPECT_EQ(d3->x, c2->x);
  EXPECT_EQ(d3->y, c2->y + 155);
  const double step = 100 + 4 * (2 + 2);
  EXPECT_EQ(d2->x, c2->x + step);
  EXPECT_EQ(d2->y, c2->y);
  EXPECT_EQ(d1->x, c2->x - step);
  EXPECT_EQ(d1->y, c2->y);
  // The leftward reaction's end is the leftmost point: it comes to x = 60.
  EXPECT_EQ(d1->x, 60);
}

TEST(ImportGolden, EmptyModels) {
  for (const char *model : {"", "// a comment\n", "\n\n  \t"}) {
    ImportOutcome out = import_text(model);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text, "# Plexa: 1.2\n[N0 0 2 10 10\n]\n");
  }
}

}  // namespace
