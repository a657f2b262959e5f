// The import's native text through the editor's own native reader: it loads without a message, with
// the header's node count, every arc between the ends the text names, and every name as the model
// wrote it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/arque.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "document/text_output.h"
#include "simulation/import_native_check.h"
#include "simulation/import_test_support.h"
#include "simulation/sbml_to_reaction.h"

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

// What the editor holds after opening a model: the names of its nodes as a name carries them (Latin-1
// and the Greek letter of a Symbol-face letter in UTF-8, a blank after a backslash), the last message,
// and whether the load is whole.
struct Opened {
  std::set<std::string> names;
  std::string message;
  bool whole = false;
};

Opened open_model(const std::string &model) {
  Opened opened;
  ImportOutcome out = import_text(model, 1 << 22);
  EXPECT_TRUE(out.ok) << out.message;
  if (!out.ok) return opened;
  StatusCapture status;
  std::unique_ptr<Network> net = read_network_text(out.text.c_str(), &opened.whole);
  opened.message = status.message();
  EXPECT_TRUE(net);
  if (!net) return opened;
  for (Node *node : net->nodes())
    opened.names.insert(capture_output([node](std::FILE *file) { node->label->save_text(file); }));
  return opened;
}

// A model's text is read as the label reader reads text: a well-formed UTF-8 sequence is that
// character and any other byte a Latin-1 one; a Greek letter becomes the Symbol face's letter, and a
// character that no label holds is left out with a message, the load then incomplete.
TEST(ImportLoad, NamesReadAsUtf8OrLatin1) {
  struct Case {
    const char *what;
    std::string model;
    std::set<std::string> names;
    const char *left_out;  // what the message names, or null for none
  };
  const Case cases[] = {
      {"UTF-8",
       "E : \"\xce\xb1\" -> \"caf\xc3\xa9\" ; E : \xce\xb2 -> \xc3\xbc ;",
       {"E", "\xce\xb1", "caf\xc3\xa9", "\xce\xb2", "\xc3\xbc"},
       nullptr},
      {"Latin-1",
       "E : \"caf\xe9\" -> \"\xb5M\" ; \"\xc5\" : \xfc -> a ;",
       {"E", "caf\xc3\xa9", "\xc2\xb5M", "\xc3\x85", "\xc3\xbc", "a"},
       nullptr},
      {"both in one name",
       "E : \"\xe9\xce\xb1\" -> \"\xc3}\" ;",
       {"E", "\xc3\xa9\xce\xb1", "\xc3\x83}"},
       nullptr},
      {"Greek apart from Latin",
       "E : \xce\xb1 -> a ; E : a -> \xce\x91 ; E : \xce\x91 -> A ;",
       {"E", "\xce\xb1", "a", "\xce\x91", "A"},
       nullptr},
      {"left out",
       "E : \"\xe8\x91\xa1x\" -> \"Ca\xc2\xb2\xe2\x81\xba\" ;",
       {"E", "x", "Ca\xc2\xb2"},
       "'\xe8\x91\xa1' U+8461, '\xe2\x81\xba' U+207A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Opened opened = open_model(c.model);
    EXPECT_EQ(opened.names, c.names);
    EXPECT_EQ(opened.whole, c.left_out == nullptr);
    if (c.left_out) {
      EXPECT_EQ(opened.message.rfind("Label text left out (not Latin-1 or Greek)", 0), 0u) << opened.message;
      EXPECT_NE(opened.message.find(c.left_out), std::string::npos) << opened.message;
    } else {
      EXPECT_EQ(opened.message, "");
    }
  }
}

// A foreign SBML document, UTF-8 with character references: every name reaches the network as the
// characters it is.
TEST(ImportLoad, ForeignSbmlNamesAsWritten) {
  const std::string sbml = read_fixture("sbml_foreign_names.xml");
  std::vector<char> model(1 << 20);
  std::string refusal;
  ASSERT_TRUE(sbml_to_reaction_text(model.data(), 1 << 20, sbml.c_str(), &refusal)) << refusal;
  const Opened opened = open_model(model.data());
  EXPECT_EQ(opened.names, (std::set<std::string>{"\xce\xb1-D-glucose", "ATP", "glucose\\ 6-phosphate", "ADP",
                                                 "hexokinase\\ I&II", "2-d\xc3\xa9soxy-glucose",
                                                 "\xce\xb2-galactosidase", "lactose", "Ca\xc2\xb2"}));
  // The superscript plus sign is no character of a label.
  EXPECT_FALSE(opened.whole);
  EXPECT_NE(opened.message.find("'\xe2\x81\xba' U+207A"), std::string::npos) << opened.message;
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
