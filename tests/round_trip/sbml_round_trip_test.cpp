// A network saved as SBML by the editor's writer, converted and imported again, has the same species
// and reactions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/arque.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "document/sbml_writer.h"
#include "simulation/import_native_check.h"
#include "simulation/import_test_support.h"
#include "simulation/sbml_to_reaction.h"

namespace {

// "enzyme: substrates > products" for every reaction arc of a checked network, enzymes and further
// reactants sorted, as a set; and the species names, as the labels show them.
struct Content {
  std::multiset<std::string> reactions;
  std::set<std::string> species;
};

Content content_of(const CheckedNetwork &n) {
  Content c;
  for (const CheckedNode &node : n.nodes) c.species.insert(node.label.shown);
  for (const CheckedArc &a : n.arcs) {
    if (a.type != 272) continue;
    std::multiset<std::string> enzymes, substrates, products;
    for (const CheckedArc &m : n.arcs) {
      if (m.destination != a.id) continue;
      const std::string &name = n.node(m.source)->label.shown;
      if (m.type == 32) enzymes.insert(name);
      if (m.type == 512) substrates.insert(name);
      if (m.type == 1025) products.insert(name);
    }
    std::string r;
    for (const std::string &e : enzymes) r += e + ",";
    r += ": " + n.node(a.source)->label.shown;
    for (const std::string &s : substrates) r += " + " + s;
    r += " > " + n.node(a.destination)->label.shown;
    for (const std::string &p : products) r += " + " + p;
    c.reactions.insert(r);
  }
  return c;
}

std::string saved_as_sbml(Network &net) {
  char *buffer = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&buffer, &size);
  save_sbml(net, f, "round trip");
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(SbmlRoundTrip, EditorSbmlConvertsBackToTheSameModel) {
  const std::string models[] = {
      read_fixture("import_chain.ssa"),
      read_fixture("import_converging.ssa"),
      read_fixture("import_grouping.ssa"),
      "input [A] = 1 mM; output [B] = 2 mM;\nE : A + S2 -> B + P2 | 0.5 mM, 2 mM - 10; F : B -> C; F : C -> "
      "A;\n"
      "E : I | 0.1 mM; F : J | 1 mM;\n",
      // Names in UTF-8 and in Latin-1, Greek apart from Latin, and what markup escapes.
      "E : \xce\xb1 -> a; E : a -> \"caf\xe9\"; \"A&B\" : \"caf\xe9\" -> \"x<y>\\ z\"; "
      "\"\xce\xb2 2\" : \xce\xb1 -> \"\xc3\xa9t\xc3\xa9\";\n",
  };
  for (const std::string &model : models) {
    SCOPED_TRACE(model);
    ImportOutcome first = import_text(model);
    ASSERT_TRUE(first.ok) << first.message;
    std::unique_ptr<Network> net = read_network_text(first.text.c_str());
    ASSERT_TRUE(net);
    std::string sbml = saved_as_sbml(*net);
    std::vector<char> converted(1 << 20);
    ASSERT_TRUE(
        sbml_to_reaction_text(converted.data(), static_cast<std::uint32_t>(converted.size()), sbml.c_str()))
        << sbml;
    ImportOutcome second = import_text(converted.data());
    ASSERT_TRUE(second.ok) << second.message << "\n" << converted.data();
    Content before = content_of(check_native_text(first.text));
    Content after = content_of(check_native_text(second.text));
    EXPECT_EQ(after.species, before.species);
    EXPECT_EQ(after.reactions, before.reactions);
  }
}

}  // namespace
