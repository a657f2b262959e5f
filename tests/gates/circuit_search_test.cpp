/*
 * Tests how CircuitSearch turns named reactions into numbered codes and equation rows, what it
 * logs while doing so, how it counts and prints found gates, how FoundGate keys are formed, and
 * how a gate library reaches the search's evaluator. Each test builds a fresh search, then passes
 * its reactions to insertElements together with a species table from table(). It then checks the
 * code maps, the rows and the per-enzyme indexes against hand-traced values. Gate tests register
 * records through addFoundGate and gateGroups before calling printGates.
 */
#include "gates/circuit_search.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"
#include "gates_test_util.h"

namespace {

using Names = std::vector<std::string>;
using Terms = std::vector<std::pair<int, int>>;

// Codes follow sorted name order, not the order given, and a repeated name keeps one code. For
// example, {"B", "A"} gives A 0 and B 1.
std::map<std::string, int> table(const Names &names) {
  std::map<std::string, int> t;
  for (const std::string &n : names) t.emplace(n, 0);
  int k = 0;
  for (auto &e : t) e.second = k++;
  return t;
}

}  // namespace

// A reversible reaction, inhibitors (one also a product), a reaction without enzyme, a reaction with two
// enzymes, an enzyme catalysing two reactions and a species named like an enzyme.
TEST(CircuitSearch, CodesAndRows) {
  // r2 is reversible and so needs a second enzyme code. r3 has no enzyme. r4 makes a species named
  // E2. r6 is inhibited by its own product H.
  std::vector<Reaction> reactions = {
      reaction("r1", {"A", "B"}, {"C"}, {"E1"}, {"I"}, false),
      reaction("r2", {"C"}, {"D"}, {"E2"}, {}, true),
      reaction("r3", {"D"}, {"A"}, {}, {}, false),
      reaction("r4", {"C"}, {"E2"}, {"E1"}, {}, false),
      reaction("r5", {"F"}, {"G"}, {"E3", "E4"}, {"I"}, false),
      reaction("r6", {"G"}, {"H"}, {"E3"}, {"H"}, false),
  };
  CircuitSearch search(3, 1, 1, nullptr);
  search.insertElements(reactions, table({"A", "B", "C", "D", "E2", "F", "G", "H", "I"}), nullptr);

  // insertElements edits the reactions in place, so the caller's vector shows the substituted
  // enzyme name.
  EXPECT_EQ(reactions[2].enzymes, Names{"r3"}) << "a reaction without enzyme is catalysed by its own name";
  EXPECT_EQ(search.enzymeCodes,
            (std::map<std::string, int>{{"E1", 0}, {"E2", 1}, {"E2_R", 2}, {"r3", 3}, {"E3", 4}, {"E4", 5}}));
  // 6 enzyme codes plus 9 species give 15. Each species code is its table code shifted by 6, for
  // example C 2 + 6 = 8.
  EXPECT_EQ(search.elementCount, 15);
  // The species E2 and the enzyme E2 keep separate codes, 10 and 1, that share a name in
  // codeNames.
  EXPECT_EQ(search.elementCodes.at("E2"), 10) << "the species keeps its own code";
  EXPECT_EQ(search.codeNames.at(1), "E2");
  EXPECT_EQ(search.codeNames.at(10), "E2");
  // Both directions are stored, so either code leads to its partner.
  EXPECT_EQ(search.reverseCodes, (std::map<int, int>{{1, 2}, {2, 1}}));

  // Codes: E1 0, E2 1, E2_R 2, r3 3, E3 4, E4 5, A 6, B 7, C 8, D 9, E2 10, F 11, G 12, H 13, I 14.
  const std::vector<std::pair<int, Terms>> expected = {
      {0, {{0, 2}, {6, -1}, {7, -1}, {8, 1}}},  // r1 by E1
      {0, {{0, -2}, {8, 1}, {14, -1}}},         // r1 inhibited by I
      {1, {{1, 2}, {8, -1}, {9, 1}}},           // r2 forward
      {2, {{2, 2}, {8, 1}, {9, -1}}},           // r2 backward
      {3, {{3, 2}, {6, 1}, {9, -1}}},           // r3 by itself
      {0, {{0, 2}, {8, -1}, {10, 1}}},          // r4 makes the species E2
      {4, {{4, 2}, {11, -1}, {12, 1}}},         // r5 by E3
      {4, {{4, -2}, {12, 1}, {14, -1}}},        // r5 by E3, inhibited by I
      {5, {{5, 2}, {11, -1}, {12, 1}}},         // r5 by E4
      {5, {{5, -2}, {12, 1}, {14, -1}}},        // r5 by E4, inhibited by I
      {4, {{4, 2}, {12, -1}, {13, 1}}},         // r6 by E3
      {4, {{4, -2}, {13, -1}}},                 // r6 inhibited by its own product H
  };
  ASSERT_EQ(search.rows().size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const EquationRow &row = *search.rows()[k];
    EXPECT_EQ(row.id, static_cast<int>(k));
    EXPECT_EQ(row.enzyme, expected[k].first) << "row " << k;
    EXPECT_EQ(search.equationEnzyme.at(&row), expected[k].first) << "row " << k;
    EXPECT_EQ(row.terms, expected[k].second) << "row " << k;
    // Every row spans all 15 codes, and indexing a code gives the coefficient listed in its terms.
    EXPECT_EQ(row.size(), 15);
    for (const auto &term : row.terms) EXPECT_EQ(row[term.first], term.second);
  }
  auto ids = [](const std::vector<const EquationRow *> &rows) {
    std::vector<int> out;
    for (const EquationRow *row : rows) out.push_back(row->id);
    return out;
  };
  // Primary rows are expected to be the first standard row of each enzyme code: 0 for E1, 2 for
  // E2, 3 for E2_R, 4 for r3, 6 for E3 and 8 for E4. Row 5 is excluded because E1 already has row
  // 0.
  EXPECT_EQ(ids(search.primaryEquations), (std::vector<int>{0, 2, 3, 4, 6, 8}));
  // E1's list keeps creation order and also holds its inhibition row 1 and r4's row 5.
  EXPECT_EQ(ids(search.equationsByEnzyme.at(0)), (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(ids(search.equationsByEnzyme.at(4)), (std::vector<int>{6, 7, 10, 11}));
  // The inhibition rows are expected to be available as well, not only primary ones.
  EXPECT_EQ(search.availableEquations.size(), 12u);
  EXPECT_EQ((*search.availableEquations.begin())->id, 0) << "rows are kept in creation order";
}

TEST(CircuitSearch, LogOfInsertedElements) {
  std::vector<Reaction> reactions = {reaction("r", {"A"}, {"B"}, {"E"}, {"I"}, true)};
  CircuitSearch search(3, 1, 1, nullptr);
  std::ostringstream log;
  search.insertElements(reactions, table({"A", "B", "I"}), &log);
  // A cell is a space followed by the text padded to 8 characters.
  auto cell = [](const std::string &text) { return " " + text + std::string(8 - text.size(), ' '); };
  // In the log, E and its reverse E_R come first, then the species. Each direction prints its
  // inhibitory row before its standard one.
  std::string expected =
      "\nElements inseres (Nom/Code Interne) : \nE = 0\nE_R = 1\nA = 2\nB = 3\nI = 4"
      "\n\nR\xe9"
      "actions inserees : "
      "\nNom : r Reversibilit\xe9 : 1"
      "\nEnzymes : E,"
      "\nInteraction Inbibitrice 0 : -2 0 0 1 -1 \n"
      "\nInteraction Standard 0: 2 0 -1 1 0 \nInhibiteurs : I,\n\n"
      "\nEnzymes Rev : E,"
      "\nInteraction Inbibitrice 1 : 0 -2 1 0 -1 \n"
      "\nInteraction Standard 1: 0 2 1 -1 0 \n\nInhibiteurs : I,\n\n"
      "\n\nMatrice des interactions : \n";
  expected += cell("") + cell("id") + cell("E") + cell("E_R") + cell("A") + cell("B") + cell("I") + "\n";
  // The first column counts rows from 1 and the second gives the enzyme code. Row 2 is E inhibited
  // by I, and rows 3 and 4 are the backward direction under E_R with A and B swapped.
  const std::vector<std::vector<std::string>> rows = {{"1", "0", "2", "0", "-1", "1", "0"},
                                                      {"2", "0", "-2", "0", "0", "1", "-1"},
                                                      {"3", "1", "0", "2", "1", "-1", "0"},
                                                      {"4", "1", "0", "-2", "1", "0", "-1"}};
  for (const auto &row : rows) {
    for (const std::string &text : row) expected += cell(text);
    expected += "\n";
  }
  expected += "\n";
  EXPECT_EQ(log.str(), expected);
}

TEST(CircuitSearch, TooManyEnzymeCodesBuildNoRows) {
  std::vector<Reaction> reactions;
  // Every reaction is reversible with its own enzyme, so 121 reactions give 242 enzyme codes.
  for (int k = 0; k < 121; ++k)
    reactions.push_back(reaction("r" + std::to_string(k), {"A"}, {"B"}, {"E" + std::to_string(k)}, {}, true));
  CircuitSearch search(3, 1, 1, nullptr);
  search.insertElements(reactions, table({"A", "B"}), nullptr);
  EXPECT_EQ(search.enzymeCodes.size(), 242u);
  // 242 enzyme codes plus A and B give 244 codes.
  EXPECT_EQ(search.elementCount, 244);
  // With 242 enzyme codes no row is built at all, while 240 codes below still give one row each.
  EXPECT_TRUE(search.rows().empty());
  reactions.pop_back();
  CircuitSearch limit(3, 1, 1, nullptr);
  limit.insertElements(reactions, table({"A", "B"}), nullptr);
  EXPECT_EQ(limit.enzymeCodes.size(), 240u);
  EXPECT_EQ(limit.rows().size(), 240u);
}

TEST(CircuitSearch, PrintGatesCountsWithOrWithoutLog) {
  std::vector<Reaction> reactions = {reaction("r", {"A", "B"}, {"P"}, {"E"}, {}, false)};
  for (bool withLog : {false, true}) {
    CircuitSearch search(3, 1, 1, nullptr);
    search.insertElements(reactions, table({"A", "B", "P"}), nullptr);
    const EquationRow *row = search.rows()[0].get();
    // Both records share the one row and differ in key, "1+2=3" and "1=3", so they land in
    // separate gate groups.
    FoundGate *andGate = search.addFoundGate(std::make_unique<FoundGate>(
        std::vector<int>{1, 2}, 3, "AND", std::set<int>{}, std::set<int>{}, std::set<int>{}));
    FoundGate *yes = search.addFoundGate(std::make_unique<FoundGate>(
        std::vector<int>{1}, 3, "YES", std::set<int>{2}, std::set<int>{}, std::set<int>{1, 2}));
    andGate->equations.insert(row);
    yes->equations.insert(row);
    search.gateGroups[andGate->key].insert(andGate);
    search.gateGroups[yes->key].insert(yes);
    std::ostringstream log;
    // The counts are expected to be the same whether a log is given or not.
    search.printGates(withLog ? &log : nullptr);
    EXPECT_EQ(search.gateCount, 2);
    // Only the YES record prints a "Porte Fourche" line, and it is the one expected in
    // forkGateCount.
    EXPECT_EQ(search.forkGateCount, 1);
    if (!withLog) continue;
    EXPECT_EQ(log.str(), "\n\n\n" + std::string(46, '-') +
                             "\n\n\n\nListe portes : "
                             "\nE/S : 1+2=3\nType AND\nEnzymes presents : \nE \nElements necessaires : \n\n"
                             "Elements absents : \n\n\n"
                             "\nE/S : 1=3\nType YES\n Porte Fourche : A B \nEnzymes presents : \nE \n"
                             "Elements necessaires : \nB \nElements absents : \n\n\n");
  }
}

TEST(FoundGate, KeysAndEquationText) {
  struct Case {
    std::vector<int> inputs;
    int output;
    const char *key;
  };
  // Keys join the inputs with '+', then '=' and the output. No inputs give "=4".
  const Case cases[] = {{{3, 7}, 12, "3+7=12"}, {{5}, 9, "5=9"}, {{0, 1, 2}, 10, "0+1+2=10"}, {{}, 4, "=4"}};
  for (const Case &c : cases) {
    FoundGate gate(c.inputs, c.output, "AND", {}, {}, {});
    EXPECT_EQ(gate.key, c.key);
    EXPECT_EQ(gateKey(c.inputs, c.output), c.key);
  }
  std::map<int, std::string> names = {{3, "A"}, {7, "B"}};
  FoundGate two({3, 7}, 12, "OR", {}, {}, {});
  // Output 12 has no name, so nothing follows '='.
  EXPECT_EQ(equationText(two, names), "A+B=");
  EXPECT_EQ(names.count(12), 1u) << "a code without a name is entered with an empty one";
  // Records with the same inputs and output share their key, whatever their type.
  EXPECT_EQ(FoundGate({3, 7}, 12, "AND", {1}, {}, {}).key, two.key);
}

TEST(GateLibraryLoader, HandsTheShareToTheEvaluator) {
  CircuitSearch search(3, 8, 3, nullptr);
  // With these arguments the evaluator is expected to hold two groups of one gate each, OR on two
  // inputs and AND on three.
  EXPECT_TRUE(gateNoticeTextReader(search, builtinGateLibrary, 8, 3));
  EXPECT_EQ(search.evaluator->groupCount, 2);
  EXPECT_EQ(search.evaluator->groupInputs, (std::vector<int>{2, 3}));
  EXPECT_EQ(search.evaluator->groupSizes, (std::vector<int>{1, 1}));
  EXPECT_EQ(search.evaluator->groupGates[0][0].name, "OR");
  EXPECT_EQ(search.evaluator->gateTypesText(), "[OR][AND]");

  ScratchDir dir;
  for (int run = 1; run <= 2; ++run) {
    // stdout is captured so the open-failure message can be compared.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gateNoticeReader(search, dir.file("missing.txt"), 2, run));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "gateNoticeReader: Impossible d'ouvrir le fichier en lecture.\n");
    // Even a failed read clears the groups loaded earlier, on both runs.
    EXPECT_EQ(search.evaluator->groupCount, 0) << "a new library replaces the former one";
  }
  testing::internal::CaptureStdout();
  // The output is captured only to keep it out of the test log.
  EXPECT_FALSE(gateNoticeReader(search, dir.path(), 1, 1)) << "a folder is no library";
  testing::internal::GetCapturedStdout();
}
