// Cross-checks the SBML scanner against libSBML. libSBML declares a global class Reaction, so this file
// sees the scanner's results only as text (see describeReactions).
#include <gtest/gtest.h>
#include <sbml/SBMLTypes.h>

#include <memory>
#include <string>
#include <vector>

// Defined in sbml_reader_test.cpp. Gives one id|reversible|substrates|products|enzymes|inhibitors
// string per reaction, with a comma after each name.
std::vector<std::string> describeReactions(const std::string &path);

// libSBML's reading is turned into the same strings, so the two readers must agree on order, names
// and modifier roles.
TEST(SbmlReader, AgreesWithLibSbmlOnTheEditorModel) {
  const std::string path = std::string(TEST_DATA_DIR) + "/editor_model.xml";
  std::unique_ptr<SBMLDocument> doc(readSBMLFromFile(path.c_str()));
  const Model *m = doc->getModel();
  ASSERT_NE(m, nullptr);
  // A species with an empty name is named by its id, as the scanner names it.
  auto nameOf = [m](const std::string &id) {
    const Species *s = m->getSpecies(id);
    return s->getName().empty() ? s->getId() : s->getName();
  };
  std::vector<std::string> expected;
  for (unsigned k = 0; k < m->getNumReactions(); ++k) {
    const auto *x = m->getReaction(k);
    std::string substrates, products, enzymes, inhibitors;
    for (unsigned j = 0; j < x->getNumReactants(); ++j)
      substrates += nameOf(x->getReactant(j)->getSpecies()) + ",";
    for (unsigned j = 0; j < x->getNumProducts(); ++j)
      products += nameOf(x->getProduct(j)->getSpecies()) + ",";
    // A modifier with SBO term 460 counts as an enzyme, and every other modifier counts as an
    // inhibitor.
    for (unsigned j = 0; j < x->getNumModifiers(); ++j) {
      const auto *mod = x->getModifier(j);
      (mod->getSBOTerm() == 460 ? enzymes : inhibitors) += nameOf(mod->getSpecies()) + ",";
    }
    expected.push_back(x->getId() + "|" + (x->getReversible() ? "1" : "0") + "|" + substrates + "|" +
                       products + "|" + enzymes + "|" + inhibitors);
  }
  EXPECT_EQ(describeReactions(path), expected);
}
