// Networks saved as reaction models and opened again through the model import: the species keep their
// labels, and what one canvas imports stays with that canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/font_metrics.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/ssa_writer.h"
#include "document/std_char.h"
#include "document/text_output.h"
#include "round_trip_support.h"
#include "simulation/import_test_support.h"

using namespace round_trip_test;

namespace {

// A chain of reactions through the species, each catalysed by E.
std::unique_ptr<Network> chain(const std::vector<const char *> &labels) {
  auto net = std::make_unique<Network>();
  Node *enzyme = species(*net, "E", "1 uM");
  Node *previous = nullptr;
  for (const char *label : labels) {
    Node *node = species(*net, label, "1 uM");
    if (previous) enzyme->add_arc(previous->add_arc(node, kArcReaction), kArcCatalysis);
    previous = node;
  }
  return net;
}

std::set<std::string> label_texts(Network &net) {
  std::set<std::string> out;
  for (Node *node : net.nodes())
    if (node->label) out.insert(plain_text(*node->label));
  return out;
}

// A label as a name carries it: Latin-1 as UTF-8 and a letter of the Symbol face as the Greek letter
// it shows, so that "a" and the Symbol face's "a" (alpha) differ.
std::string shown_name(Char &label) {
  return capture_output([&label](std::FILE *file) { label.save_text(file); });
}

std::set<std::string> shown_names(Network &net) {
  std::set<std::string> out;
  for (Node *node : net.nodes())
    if (node->label) out.insert(shown_name(*node->label));
  return out;
}

std::string native_text_of(Network &net) {
  return written([&](std::FILE *file) { save_network_text(file, net); });
}

std::string reaction_model(Network &net, std::uint32_t duration) {
  return written([&](std::FILE *file) { save_ssa(net, file, duration, net.multi_conc_species().c_str()); });
}

// What a canvas does to open a model: import it with the canvas's own record, load the network and
// give it the species the import found.
struct Canvas {
  ImportedModel imported;
  std::uint32_t duration = 0;
  std::unique_ptr<Network> net;

  void open(const std::string &model) {
    ImportOutcome out = import_text(model, 1 << 22, imported);
    ASSERT_TRUE(out.ok) << out.message;
    net = read_network_text(out.text.c_str());
    ASSERT_TRUE(net);
    net->set_multi_conc_species(imported.multi_conc_species);
    duration = imported.duration;
  }
};

TEST(ReactionModelRoundTrip, SpeciesKeepTheirLabels) {
  // Label syntax of each species: blanks, "_" and "^" as characters and as scripts, brackets,
  // braces, Latin-1 and the bytes of UTF-8 text, and what else the label syntax holds.
  const std::vector<const char *> labels = {
      "A b",          "MAPK\\_P",
      "x\\^2",        "K_m",
      "K_{cat}",      "x^{2}_{i}",
      "K_{\\ a b}",   "A[1]",
      "\\[N1 0 2\\]", "a\\{b\\}",
      "set\\}",       "open\\{",
      "caf\xc3\xa9",  "\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9",
      "\xc2\xb5M",    "back\\\\slash",
      "a\\\\\\_b",    "\\#hash",
      "\\<12F\\>lt",  "tab\\\there",
      "end\\\\",      "P_{\\{}",
      "Q^{a\\}b}",
  };
  std::unique_ptr<Network> net = chain(labels);
  const std::set<std::string> before = label_texts(*net);
  ASSERT_EQ(before.size(), labels.size() + 1);
  Canvas canvas;
  canvas.open(reaction_model(*net, 10));
  EXPECT_EQ(label_texts(*canvas.net), before);
  // And once more from what was opened.
  Canvas again;
  again.open(reaction_model(*canvas.net, 10));
  EXPECT_EQ(label_texts(*again.net), before);
}

// Greek letters (the Symbol face's letters) are written as the Greek letters they show and come back
// as Symbol letters, apart from the Latin letters they are stored as; Latin-1 is written byte for byte
// except where those bytes would read as another character.
TEST(ReactionModelRoundTrip, GreekAndLatin1NamesComeBackAsTheyWere) {
  const std::vector<const char *> labels = {
      "\xce\xb1",          "a",
      "\xc3\xa9",          "\xce\xa9_{2}",
      "\xce\xb2-gal",      "b",
      "caf\xc3\xa9",       "\xc2\xb5M",
      "\xce\xb3\xc3\xa9",  "\xc3\x83\xc2\xa9",
      "\xc3\x82\xc2\xb0K", "\xc3\xa9\xce\xb1",
  };
  std::unique_ptr<Network> net = chain(labels);
  const std::set<std::string> before = shown_names(*net);
  const std::string model = reaction_model(*net, 10);
  // What others' files hold: Latin-1 bytes, and Greek in UTF-8.
  for (const char *quoted : {"\"\xce\xb1\"", "\"a\"", "\"\xe9\"", "\"caf\xe9\"", "\"\xb5M\"",
                             "\"\xce\xb3\xe9\"", "\"\xce\xa9_{2}\"", "\"\xe9\xce\xb1\""})
    EXPECT_NE(model.find(quoted), std::string::npos) << quoted << " in " << model;
  // The Latin-1 bytes of "Ã©" and "Â°" would read as é and °: their first letters go in UTF-8.
  EXPECT_NE(model.find("\"\xc3\x83\xa9\""), std::string::npos) << model;
  EXPECT_NE(model.find("\"\xc3\x82\xb0K\""), std::string::npos) << model;

  Canvas canvas;
  canvas.open(model);
  EXPECT_EQ(shown_names(*canvas.net), before);
  // Each name is one species: a node is the clone only of a node of the same name.
  canvas.net->detect_clones();
  for (Node *node : canvas.net->nodes())
    if (node->leader()) {
      EXPECT_EQ(shown_name(*node->leader()->label), shown_name(*node->label));
    }
  for (Node *node : canvas.net->nodes()) {
    Line &line = static_cast<Line &>(*node->label);
    const StdChar *first = static_cast<const StdChar *>(line.child(0));
    const bool greek = static_cast<unsigned char>(shown_name(line)[0]) == 0xCE;
    EXPECT_EQ(font_face(first->font) == 7, greek) << shown_name(line);
  }
  Canvas again;
  again.open(reaction_model(*canvas.net, 10));
  EXPECT_EQ(shown_names(*again.net), before);
}

TEST(ReactionModelRoundTrip, AUserWrittenScriptIsAScript) {
  Canvas canvas;
  canvas.open("E : K_m -> \"V_{max}\";");
  std::set<std::string> texts = label_texts(*canvas.net);
  EXPECT_EQ(texts, (std::set<std::string>{"E", "K_{m}", "V_{max}"}));
  for (Node *node : canvas.net->nodes()) {
    if (plain_text(*node->label) != "K_{m}") continue;
    const Line &line = static_cast<const Line &>(*node->label);
    ASSERT_EQ(line.count(), 2);  // K and the terminator
    const StdChar *k = static_cast<const StdChar *>(line.child(0));
    EXPECT_EQ(k->code, 'K');
    ASSERT_TRUE(k->subscript);
    EXPECT_EQ(plain_text(*k->subscript), "m");
  }
}

TEST(ReactionModelRoundTrip, NamesDeeperThanTheReaderNestsStillLoad) {
  std::string deep = "a";
  for (int i = 0; i < 80; ++i) deep += "_{b";
  Canvas canvas;
  canvas.open("E : \"" + deep + "\" -> B;");
  EXPECT_EQ(canvas.net->node_count(), 3);
  EXPECT_EQ(label_texts(*canvas.net).count("B"), 1u);
}

TEST(ReactionModelRoundTrip, MultipleConcentrationSpeciesComesBackMarked) {
  std::unique_ptr<Network> net = chain({"S_{1}", "S\\ 2", "S3"});
  net->nodes()[2]->user_data = "1 uM, 2 uM, 3 uM";
  net->set_multi_conc_species("S\\ 2");
  Canvas canvas;
  canvas.open(reaction_model(*net, 25));
  EXPECT_EQ(canvas.imported.multi_conc_species, "S\\ 2");
  EXPECT_EQ(canvas.duration, 25u);
  const std::string text = native_text_of(*canvas.net);
  EXPECT_NE(text.find("S 2}-;"), std::string::npos) << ::testing::PrintToString(text);
}

// The species of the last initial-value statement is found again among the labels whatever its name's
// characters: the name the import hands the canvas is its label's text.
TEST(ReactionModelRoundTrip, MultipleConcentrationSpeciesWithAGreekOrAccentedName) {
  struct Case {
    const char *model, *name, *marked, *last;
  } cases[] = {
      {"[B] = 1 uM; [\"\xc3\xa9\"] = 1 uM, 2 uM; E : \"\xc3\xa9\" -> B;", "\xc3\xa9", "\xc3\xa9}-;",
       "[\"\xe9\"] = 1 uM, 2 uM;\n"},
      {"[B] = 1 uM; [\xe9] = 1 uM, 2 uM; E : \xe9 -> B;", "\xc3\xa9", "\xc3\xa9}-;",
       "[\"\xe9\"] = 1 uM, 2 uM;\n"},
      // Alpha is not the "a" it is stored as: each keeps its values, and the one named is written last.
      {"[a] = 3 uM; [\xce\xb1] = 1 uM, 2 uM; E : \xce\xb1 -> a;", "\xce\xb1", "<227F>a}-;",
       "[\"\xce\xb1\"] = 1 uM, 2 uM;\n"},
      {"[\xce\xb1] = 1 uM, 2 uM; [a] = 3 uM; E : \xce\xb1 -> a;", "a", "<67F>a}-;", "[\"a\"] = 3 uM;\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model);
    Canvas canvas;
    canvas.open(c.model);
    EXPECT_EQ(canvas.imported.multi_conc_species, c.name);
    EXPECT_NE(native_text_of(*canvas.net).find(c.marked), std::string::npos) << native_text_of(*canvas.net);
    // Every initial concentration written, the named species' last.
    const std::string model = reaction_model(*canvas.net, 0);
    const std::size_t last = model.find(c.last);
    ASSERT_NE(last, std::string::npos) << model;
    EXPECT_EQ(model.find(" = ", last + std::strlen(c.last)), std::string::npos) << model;
    EXPECT_EQ(std::count(model.begin(), model.end(), '['), 2) << model;
  }
}

// Every duration the document holds is written and read back; a larger one is refused by name.
TEST(ReactionModelRoundTrip, LongDurationsOpenAgain) {
  for (std::uint32_t duration : {2147483647u, 2147483648u, 4294967295u}) {
    std::unique_ptr<Network> net = chain({"A", "B"});
    const std::string model = reaction_model(*net, duration);
    EXPECT_NE(model.find("duration = " + std::to_string(duration) + ";"), std::string::npos) << model;
    Canvas canvas;
    canvas.open(model);
    EXPECT_EQ(canvas.duration, duration);
  }
  ImportedModel found;
  ImportOutcome out = import_text("E : A -> B;\nduration = 4294967296;\n", 1 << 22, found);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "2: duration too long: 4294967296 s (max = 4294967295 s)");
  EXPECT_EQ(found.duration, 0u);
}

TEST(ReactionModelRoundTrip, EachCanvasKeepsWhatItImported) {
  Canvas first, second;
  first.open("duration = 30; [A] = 1 uM, 2 uM; E : A -> B;");
  second.open("duration = 5; [D] = 4 uM; [C] = 1 uM, 2 uM, 3 uM; F : C -> D;");
  // Opening another model in the first canvas leaves the second's duration and species alone.
  first.open("duration = 60; [X] = 1 uM, 4 uM; G : X -> Y;");
  const std::string model = reaction_model(*second.net, static_cast<int>(second.duration));
  EXPECT_NE(model.find("duration = 5;"), std::string::npos) << model;
  // The multiple-concentration species is written last among the initial concentrations.
  const std::size_t c = model.find("[\"C\"] = "), d = model.find("[\"D\"] = ");
  ASSERT_NE(c, std::string::npos) << model;
  ASSERT_NE(d, std::string::npos) << model;
  EXPECT_GT(c, d) << model;
  EXPECT_NE(native_text_of(*second.net).find("{C}-;"), std::string::npos);
  EXPECT_EQ(native_text_of(*first.net).find("{C}-;"), std::string::npos);
  EXPECT_NE(native_text_of(*first.net).find("{X}-;"), std::string::npos);
  // A model without a duration statement leaves the canvas's last one.
  first.open("H : P -> Q;");
  EXPECT_EQ(first.duration, 60u);
  EXPECT_EQ(first.net->multi_conc_species(), "");
}

}  // namespace
