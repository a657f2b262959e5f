// The import's native text through the editor's own native reader: it loads without a message, with
// the header's node count, every arc between the ends the text names, and every name as the model
// wrote it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/arque.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "simulation/import_native_check.h"
#include "simulation/import_test_support.h"

namespace {

std::vector<std::string> shown;
void collect(const char *text) {
  if (text) shown.push_back(text);
}

// The import's text, loaded; the expectations hold whatever the model.
void expect_loads(const std::string &model, const char *what) {
  SCOPED_TRACE(what);
  ImportOutcome out = import_text(model, 1 << 24);
  ASSERT_TRUE(out.ok) << out.message;
  CheckedNetwork expected = check_native_text(out.text);
  ASSERT_EQ(expected.error, "");

  shown.clear();
  set_status_sink(collect);
  std::unique_ptr<Network> net = read_network_text(out.text.c_str());
  set_status_sink(nullptr);
  ASSERT_TRUE(net);
  EXPECT_TRUE(shown.empty()) << shown.front();
  ASSERT_EQ(net->node_count(), expected.header_nodes);
  std::vector<Arque *> arcs = net->collect_arcs();
  ASSERT_EQ(arcs.size(), expected.arcs.size());
  for (std::size_t i = 0; i < expected.nodes.size(); ++i) {
    const CheckedNode &n = expected.nodes[i];
    Node *node = net->nodes()[i];
    EXPECT_EQ(node->id(), n.id);
    EXPECT_EQ(node->user_data, n.user_data);
    auto *line = dynamic_cast<Line *>(node->label.get());
    ASSERT_NE(line, nullptr);
    // Plain characters only, none of them taken as syntax.
    EXPECT_EQ(line->raw_text(), n.label.text);
    EXPECT_EQ(line->plain_chars(), n.label.text);
  }
  for (Arque *a : arcs) {
    ASSERT_NE(a->source(), nullptr);
    ASSERT_NE(a->destination(), nullptr);
  }
}

TEST(ImportLoad, GoldenModelsLoad) {
  for (const char *name :
       {"single", "chain", "converging", "grouping", "stacked", "empty", "decorated", "mass_action"}) {
    expect_loads(read_fixture(std::string("import_") + name + ".ssa"), name);
  }
}

TEST(ImportLoad, NamesWithLabelSyntaxLoadAsWritten) {
  std::string model;
  const char *names[] = {
      "a\\_b",   "x\\^2",         "\"{set}\"", "\"<12F>b\"",        "h#sh",      "\"A[1]\"", "back\\slash",
      "q\"uote", "\"tab\there\"", "caf\xe9",   "\xc3\xa9t\xc3\xa9", "\"\xc3}\"", "%pct",     "\"[N1 0 2]\""};
  for (const char *n : names) model += std::string("E : ") + n + " -> B; ";
  expect_loads(model, "names");
}

TEST(ImportLoad, GeneratedModelsLoad) {
  // Hubs, many inhibitors, many components, mass action and cycles.
  std::string hub = "E : A -> H;\n", inhibitors = "E : A -> B; E : B -> C;\n", components, mixed;
  for (int i = 0; i < 300; ++i) hub += "F : H -> P" + std::to_string(i) + ";\n";
  for (int i = 0; i < 20; ++i) inhibitors += "E : I" + std::to_string(i) + " | 1 mM;\n";
  for (int i = 0; i < 300; ++i)
    components += "E : X" + std::to_string(i) + " -> Y" + std::to_string(i) + ";\n";
  for (int i = 0; i < 400; ++i) {
    mixed += "S" + std::to_string(i % 97) + " + S" + std::to_string(i % 13) + " -> S" +
             std::to_string((i * 7) % 101) + " | 0.5;\n";
    mixed += "E" + std::to_string(i % 9) + " : S" + std::to_string((i * 3) % 89) + " -> S" +
             std::to_string(i % 83) + " + T;\n";
  }
  expect_loads(hub, "hub");
  expect_loads(inhibitors, "inhibitors");
  expect_loads(components, "components");
  expect_loads(mixed, "mixed");
}

}  // namespace
