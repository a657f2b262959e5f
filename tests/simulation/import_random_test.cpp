// Generated models through the whole import: hubs with hundreds of consumers, enzymes with many
// inhibitors, hundreds of components, mass-action reactions, cycles and names full of label-syntax
// characters. Every import either fails with one of its written messages or gives a network that
// holds together and draws every reaction of the model between the right species.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "import_native_check.h"
#include "import_test_support.h"

namespace {

struct GeneratedReaction {
  std::string enzyme;  // empty for mass action
  std::string substrate, product;
};

class ModelGenerator {
 public:
  explicit ModelGenerator(unsigned seed) : rng_(seed) {}

  // A name as the model writes it (label text, as the reaction-model writer writes a label: "_" and
  // "^" escaped; quoted unless it holds a double quote, which only a bare name can), and the
  // characters of the species' label.
  std::string species(int i, std::string *name) {
    static const char *const decorations[] = {"{",  "}", "_", "^",  "<",    "#",
                                              "\"", "[", "]", "\\", "\xe9", "%"};
    const std::size_t count = sizeof decorations / sizeof *decorations;
    std::string n = "s" + std::to_string(i);
    if (pick(3) == 0) n += decorations[pick(count)];
    if (pick(4) == 0) n = decorations[pick(count)] + n;
    if (pick(8) == 0) n += decorations[pick(count)];
    const bool bare = n.find('"') != std::string::npos;
    if (bare) {
      for (char &c : n)
        if (c == '[' || c == ']') c = 'b';
      if (n[0] == '"' || n[0] == '#') n = "x" + n;
    }
    *name = n;
    std::string text;
    for (char c : n) {
      if (c == '_' || c == '^') text += '\\';
      text += c;
    }
    return bare ? text : "\"" + text + "\"";
  }

  std::string model(int reactions, int species_count, std::vector<GeneratedReaction> &drawn) {
    std::string text;
    std::vector<std::string> written(species_count), names(species_count);
    for (int i = 0; i < species_count; ++i) written[i] = species(i, &names[i]);
    // A few hubs consumed by many reactions, and enzymes shared by many reactions.
    const int hubs = 3;
    for (int r = 0; r < reactions; ++r) {
      int s = pick(5) < 2 ? pick(hubs) : pick(species_count);
      int p = pick(species_count);
      GeneratedReaction g;
      g.substrate = names[s];
      g.product = names[p];
      if (pick(4) == 0) {
        text += written[s] + (pick(2) ? " + " + written[pick(species_count)] : "") + " -> " + written[p] +
                (pick(2) ? " + " + written[pick(species_count)] : "") + " | 0.5;\n";
      } else {
        int e = pick(6);
        g.enzyme = "E" + std::to_string(e);
        text += g.enzyme + " : " + written[s];
        for (int k = pick(3); k > 0; --k) text += " + " + written[pick(species_count)];
        text += " -> " + written[p];
        for (int k = pick(3); k > 0; --k) text += " + " + written[pick(species_count)];
        text += ";\n";
      }
      drawn.push_back(g);
    }
    for (int i = 0; i < 20; ++i) text += "E0 : " + written[pick(species_count)] + " | 0.1 mM;\n";
    for (int i = 0; i < 5; ++i) {
      int s = pick(species_count);
      text += (pick(2) ? "input [" : "[") + written[s] + "] = 1 mM, 2 mM, 3 mM;\n";
    }
    text += "display (" + written[0] + ", " + written[1] + ");\n";
    return text;
  }

  int pick(std::size_t n) { return static_cast<int>(rng_() % n); }

 private:
  std::mt19937 rng_;
};

// What the network draws: one entry per reaction arc, "enzyme: substrate > product".
std::multiset<std::string> drawn_reactions(const CheckedNetwork &n) {
  std::multiset<std::string> out;
  for (const CheckedArc &a : n.arcs) {
    if (a.type != 272) continue;
    std::string enzyme;
    for (const CheckedArc &c : n.arcs)
      if (c.type == 32 && c.destination == a.id) enzyme = n.node(c.source)->label.text;
    out.insert(enzyme + ": " + n.node(a.source)->label.text + " > " + n.node(a.destination)->label.text);
  }
  return out;
}

void expect_sound(const std::string &model, const std::vector<GeneratedReaction> *reactions) {
  ImportOutcome out = import_text(model, 1 << 24);
  if (!out.ok) {
    EXPECT_TRUE(out.message == "Too many reactions." || out.message == "Too many reactions" ||
                out.message == "Species hashtable full" || out.message == "Internal buffer overload")
        << out.message;
    return;
  }
  CheckedNetwork n = check_native_text(out.text);
  ASSERT_EQ(n.error, "");
  for (const CheckedNode &node : n.nodes) EXPECT_TRUE(node.label.structure.empty()) << node.label.text;
  if (!reactions) return;
  std::multiset<std::string> expected;
  for (const GeneratedReaction &g : *reactions)
    expected.insert(g.enzyme + ": " + g.substrate + " > " + g.product);
  EXPECT_EQ(drawn_reactions(n), expected);
}

TEST(ImportRandom, GeneratedModelsDrawEveryReaction) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    ModelGenerator gen(seed);
    std::vector<GeneratedReaction> drawn;
    std::string model = gen.model(40 + gen.pick(400), 10 + gen.pick(300), drawn);
    expect_sound(model, &drawn);
  }
}

TEST(ImportRandom, TableBoundsOfTheWrittenDesign) {
  // A hub with 300 consumers: one reaction with 300 successors.
  std::string hub = "E : A -> H;\n";
  for (int i = 0; i < 300; ++i) hub += "F : H -> P" + std::to_string(i) + ";\n";
  // 300 sources from one species under one grouping reaction.
  std::string sources;
  for (int i = 0; i < 300; ++i) sources += "F : A -> P" + std::to_string(i) + ";\n";
  // 20 inhibitors of one enzyme.
  std::string inhibitors = "E : A -> B; E : B -> C;\n";
  for (int i = 0; i < 20; ++i) inhibitors += "E : I" + std::to_string(i) + " | 1 mM;\n";
  // 300 components, and a component of 300 reactions.
  std::string components;
  for (int i = 0; i < 300; ++i)
    components += "E : X" + std::to_string(i) + " -> Y" + std::to_string(i) + ";\n";
  for (int i = 0; i < 300; ++i)
    components += "E : C" + std::to_string(i) + " -> C" + std::to_string(i + 1) + ";\n";
  // Cycles and self loops reached only through predecessors.
  std::string cycles =
      "E : A -> B; F : B -> A; G : C -> C; H : C -> D; K : S -> D; L : D -> T; M : P -> Q; N : Q -> P;";
  // A chain as long as the reaction list allows, with one enzyme.
  std::string chain;
  for (int i = 0; i < 4086; ++i)
    chain += "E : S" + std::to_string(i) + " -> S" + std::to_string(i + 1) + ";\n";
  for (const std::string *model : {&hub, &sources, &inhibitors, &components, &cycles, &chain})
    expect_sound(*model, nullptr);

  ImportOutcome out = import_text(inhibitors);
  CheckedNetwork n = check_native_text(out.text);
  int inhibition_arcs = 0;
  for (const CheckedArc &a : n.arcs) inhibition_arcs += a.type == 48;
  EXPECT_EQ(inhibition_arcs, 40);

  out = import_text(hub);
  n = check_native_text(out.text);
  EXPECT_EQ(drawn_reactions(n).size(), 301u);
  out = import_text(components);
  n = check_native_text(out.text);
  EXPECT_EQ(drawn_reactions(n).size(), 600u);
}

}  // namespace
