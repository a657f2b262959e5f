// Formula > Extract Gates keeps an SBML species by its id, as the converter does: two species of one
// name are two species, named with the converter's marks, so that a model opens and extracts the same
// species, in the gate session and in the extraction's own reader alike.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/logic/gate_session.h"
#include "gates/sbml_reader.h"
#include "logic_test_support.h"
#include "simulation/sbml_to_reaction.h"

namespace gate_session_species_test {

using Names = std::set<std::string>;

// The names of the species the converter's statements draw.
Names converted_names(const std::string &sbml) {
  ReactionModelText model;
  std::string refusal;
  EXPECT_TRUE(sbml_to_reaction_text(sbml.c_str(), model, &refusal)) << refusal;
  Names names;
  for (std::size_t open = model.text.find('"'); open != std::string::npos;) {
    const std::size_t close = model.text.find('"', open + 1);
    const std::string name = model.text.substr(open + 1, close - open - 1);
    if (name != "no-enz") names.insert(name);
    open = model.text.find('"', close + 1);
  }
  return names;
}

// A CellDesigner model with species B, BP and E, where B and BP are both named "B" (a phosphorylated
// form, say), and reactions B -> BP and BP -> B catalysed by E through CellDesigner's modification.
std::string celldesigner_model(const std::string &b_name, const std::string &bp_name) {
  auto reaction = [](const char *id, const char *from, const char *to) {
    return std::string("<reaction metaid=\"") + id + "\" id=\"" + id + "\" reversible=\"false\">\n" +
           "<annotation>\n<celldesigner:extension>\n<celldesigner:reactionType>STATE_TRANSITION"
           "</celldesigner:reactionType>\n<celldesigner:listOfModification>\n"
           "<celldesigner:modification type=\"CATALYSIS\" modifiers=\"E\" aliases=\"sa3\"/>\n"
           "</celldesigner:listOfModification>\n</celldesigner:extension>\n</annotation>\n"
           "<listOfReactants>\n<speciesReference species=\"" +
           from + "\"/>\n</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"" + to +
           "\"/>\n</listOfProducts>\n<listOfModifiers>\n<modifierSpeciesReference species=\"E\"/>\n"
           "</listOfModifiers>\n</reaction>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" "
         "xmlns:celldesigner=\"http://www.sbml.org/2001/ns/celldesigner\" level=\"2\" version=\"4\">\n"
         "<model metaid=\"m\" id=\"m\">\n<listOfSpecies>\n"
         "<species metaid=\"B\" id=\"B\" name=\"" +
         b_name + "\" compartment=\"default\" initialAmount=\"0\">\n</species>\n" +
         "<species metaid=\"BP\" id=\"BP\" name=\"" + bp_name +
         "\" compartment=\"default\" initialAmount=\"0\">\n</species>\n" +
         "<species metaid=\"E\" id=\"E\" name=\"E\" compartment=\"default\" "
         "initialAmount=\"0\">\n</species>\n"
         "</listOfSpecies>\n<listOfReactions>\n" +
         reaction("re1", "B", "BP") + reaction("re2", "BP", "B") + "</listOfReactions>\n</model>\n</sbml>\n";
}

TEST(GateSessionSpecies, ASpeciesIsItsIdNamedAsTheConverterNamesIt) {
  logic::ScratchFolder folder;
  const struct Case {
    const char *what;
    std::string sbml;
    std::vector<std::string> reactions;   // the session's: reactants -> products : catalysts
    std::map<std::string, int> elements;  // the extraction's
  } cases[] = {
      {"two species of one name",
       celldesigner_model("B", "B"),
       {"B -> B [BP] : E", "B [BP] -> B : E"},
       {{"B", 0}, {"B [BP]", 1}}},
      {"names the label syntax reads alike",
       celldesigner_model("K_m", "K_{m}"),
       {"K_m -> K_{m} [BP] : E", "K_{m} [BP] -> K_m : E"},
       {{"K_m", 0}, {"K_{m} [BP]", 1}}},
      {"one name ending in a backslash",
       celldesigner_model("B\\", "B\\"),
       {"B\\ -> B\\\\ [BP] : E", "B\\\\ [BP] -> B\\ : E"},
       {{"B\\", 0}, {"B\\\\ [BP]", 1}}},
      {"one name leaving a group open",
       celldesigner_model("B_{x", "B_{x"),
       {"B_{x -> B_{x} [BP] : E", "B_{x} [BP] -> B_{x : E"},
       {{"B_{x", 0}, {"B_{x} [BP]", 1}}},
      {"names apart", celldesigner_model("B", "BP"), {"B -> BP : E", "BP -> B : E"}, {{"B", 0}, {"BP", 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.write("model.xml", c.sbml);
    GateSession session(path.c_str());
    ASSERT_TRUE(session.model_loaded);
    std::vector<std::string> reactions;
    Names drawn;
    for (const auto &r : session.reactions) {
      ASSERT_EQ(r->reactants.size(), 1u);
      ASSERT_EQ(r->products.size(), 1u);
      ASSERT_EQ(r->catalysts.size(), 1u);
      reactions.push_back(r->reactants[0] + " -> " + r->products[0] + " : " + r->catalysts[0]);
      drawn.insert({r->reactants[0], r->products[0], r->catalysts[0]});
    }
    EXPECT_EQ(reactions, c.reactions);
    // Two species in the formula dialog, each both ways through its two reactions.
    EXPECT_EQ(session.species.size(), 2u);
    // The species the model opens with are the ones the session extracts.
    EXPECT_EQ(drawn, converted_names(c.sbml));

    SbmlModel model;
    model.path = path;
    std::vector<Reaction> extracted;
    std::map<std::string, int> elements;
    ASSERT_TRUE(sbmlReader(model, extracted, elements, nullptr));
    EXPECT_EQ(elements, c.elements);
    ASSERT_EQ(extracted.size(), 2u);
    EXPECT_EQ(extracted[0].substrates, std::vector<std::string>{session.reactions[0]->reactants[0]});
    EXPECT_EQ(extracted[0].products, std::vector<std::string>{session.reactions[0]->products[0]});
    EXPECT_EQ(extracted[0].enzymes, std::vector<std::string>{"E"});
  }
}

// A species whose attributes stand on lines of their own, as other tools write them, is declared all
// the same, and so are a reaction's and a reference's.
TEST(GateSessionSpecies, AttributesOnLinesOfTheirOwnAreTheTagsOwn) {
  logic::ScratchFolder folder;
  std::string sbml = celldesigner_model("Bx", "BPx");
  for (const char *tag :
       {"<species metaid=\"B\"", "<reaction metaid=\"re1\"", "<speciesReference species=\"B\""}) {
    const std::size_t at = sbml.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    sbml.replace(sbml.find(' ', at), 1, "\n  ");
  }
  GateSession session(folder.write("model.xml", sbml).c_str());
  ASSERT_EQ(session.reactions.size(), 2u);
  EXPECT_EQ(session.reactions[0]->id, "re1");
  EXPECT_EQ(session.reactions[0]->reactants, std::vector<std::string>{"Bx"});
  EXPECT_EQ(session.reactions[0]->products, std::vector<std::string>{"BPx"});
}

}  // namespace gate_session_species_test
