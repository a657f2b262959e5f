// The two hand-made models, read from SBML and searched with the built-in library: the gates each one
// realises, whatever the run options and however the library is shared out among runs.
#include <gtest/gtest.h>

#include "circuit_test_util.h"
#include "gates/sbml_reader.h"

namespace {

// "type inputs=output nec:... abs:... fork:..." in names, over all runs, in run and group order.
std::vector<std::string> foundGates(const std::string &model, int runCount, bool allowFork, bool sumMode) {
  std::vector<std::string> found;
  for (int run = 1; run <= runCount; ++run) {
    SbmlModel sbml;
    sbml.path = std::string(TEST_DATA_DIR) + "/" + model;
    std::vector<Reaction> reactions;
    std::map<std::string, int> elements;
    EXPECT_TRUE(sbmlReader(sbml, reactions, elements, nullptr));
    CircuitSearch search(3, runCount, run, nullptr);
    search.evaluator->allowFork = allowFork;
    search.evaluator->sumMode = sumMode;
    search.evaluator->setLibrary(builtinShare(runCount, run));
    search.insertElements(reactions, elements, nullptr);
    search.createPrimaryCircuits(nullptr);
    for (const auto &group : search.gateGroups) {
      for (const FoundGate *gate : group.second) {
        std::string text = gate->typeName + " " + equationText(*gate, search.codeNames) + " nec:";
        for (int c : gate->necessary) text += search.codeNames[c] + ",";
        text += " abs:";
        for (int c : gate->absent) text += search.codeNames[c] + ",";
        text += " fork:";
        for (int c : gate->fork) text += search.codeNames[c] + ",";
        found.push_back(text);
      }
    }
  }
  return found;
}

TEST(HandMadeModels, AndModel) {
  for (bool options : {false, true}) {
    SCOPED_TRACE(options ? "both options on" : "both options off");
    EXPECT_EQ(foundGates("and_model.xml", 1, options, options),
              (std::vector<std::string>{
                  "AND A+B=P nec: abs: fork:", "YES A=P nec:B, abs: fork:", "YES B=P nec:A, abs: fork:"}));
    // Eight runs as the editor asks: run 2 holds AND, run 6 YES.
    EXPECT_EQ(foundGates("and_model.xml", 8, options, options),
              (std::vector<std::string>{
                  "AND A+B=P nec: abs: fork:", "YES A=P nec:B, abs: fork:", "YES B=P nec:A, abs: fork:"}));
  }
}

TEST(HandMadeModels, AndNotModel) {
  for (bool options : {false, true}) {
    SCOPED_TRACE(options ? "both options on" : "both options off");
    EXPECT_EQ(foundGates("andnot_model.xml", 1, options, options),
              (std::vector<std::string>{
                  "ANDNOT A+I=P nec: abs: fork:", "YES A=P nec: abs:I, fork:", "NOT I=P nec:A, abs: fork:"}));
    // Runs 5 (NOT), 6 (YES) and 8 (ANDNOT).
    EXPECT_EQ(foundGates("andnot_model.xml", 8, options, options),
              (std::vector<std::string>{
                  "NOT I=P nec:A, abs: fork:", "YES A=P nec: abs:I, fork:", "ANDNOT A+I=P nec: abs: fork:"}));
  }
}

}  // namespace
