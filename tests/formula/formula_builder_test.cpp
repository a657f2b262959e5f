/*
 * Tests the formula builder end to end. Each test extracts a gate database from a hand-made model
 * into a scratch folder, asks buildImplementations for the networks that realise a formula into an
 * output species, reads the set through the count, network, SBML and refusal accessors, and then
 * releases it with freeImplementations. Standard output is captured around extraction and
 * building, so the builder's messages can be compared or discarded.
 */
#include "formula/formula_builder.h"

#include <gtest/gtest.h>

#include "formula/implementation_set.h"
#include "formula_test_util.h"
#include "gates/gate_extractor.h"

namespace {

// The gate database of a hand-made model, as the editor's extraction writes it.
std::string extractGates(const ScratchDir &dir, const std::string &name) {
  // The base is a path without extension; extraction writes the database under it, and build later
  // reads from that same base.
  const std::string base = dir.file(name);
  testing::internal::CaptureStdout();
  const bool ok = buildGateDatabase(dataFile(name + "_model.xml").c_str(), base.c_str(), 8, 3,
                                    dataFile("hand_models_kinetics.csv").c_str(), false, nullptr, true, true);
  // The captured output is thrown away, so only the success flag is checked.
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok) << name;
  return base;
}

ImplementationSet *build(const std::string &base, const char *formula, const char *output,
                         std::string *printed = nullptr) {
  testing::internal::CaptureStdout();
  ImplementationSet *set = buildImplementations(base.c_str(), formula, output);
  const std::string out = testing::internal::GetCapturedStdout();
  // Callers that pass no string get the output captured and then dropped.
  if (printed) *printed = out;
  return set;
}

}  // namespace

TEST(FormulaBuilder, HandMadeModelsEndToEnd) {
  struct Case {
    const char *model, *formula, *golden;
  };
  const Case cases[] = {{"and", "A.B", "and_implementation.golden.xml"},
                        {"andnot", "A.!I", "andnot_implementation.golden.xml"}};
  ScratchDir dir;
  for (const Case &c : cases) {
    const std::string base = extractGates(dir, c.model);
    ImplementationSet *set = build(base, c.formula, "P");
    // Each hand-made model admits exactly one network for its formula, and that network is
    // compared with its golden file.
    ASSERT_EQ(implementationCount(set), 1) << c.formula;
    const std::string text = implementationNetwork(set, 0);
    EXPECT_EQ(text, readFile(dataFile(c.golden))) << c.formula;
    // An empty string means libSBML reported no problem other than the two editor attributes it is
    // told to skip.
    EXPECT_EQ(sbmlProblems(text), "") << c.formula;
    freeImplementations(set);
  }
}

TEST(FormulaBuilder, OutputNamesLoseTheirQuotes) {
  ScratchDir dir;
  const std::string base = extractGates(dir, "and");
  // Quotes at either end, unmatched or of mixed kinds, are all stripped, so the species is still
  // named P.
  for (const char *output : {"P", "'P'", "\"P\"", "P'", "'\"P"}) {
    ImplementationSet *set = build(base, "A.B", output);
    EXPECT_EQ(implementationCount(set), 1) << output;
    EXPECT_NE(std::string(implementationNetwork(set, 0)).find("name=\"P\" compartment"), std::string::npos);
    freeImplementations(set);
  }
}

TEST(FormulaBuilder, NoImplementationStillGivesASet) {
  ScratchDir dir;
  std::string printed;
  // No database exists at this base: the CSV reader prints its message, and the builder still
  // returns an empty, non-null set.
  ImplementationSet *set = build(dir.file("missing"), "A.B", "P", &printed);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(implementationCount(set), 0);
  EXPECT_EQ(printed, "CSVReader: Impossible d'ouvrir le fichier en lecture.\n");
  freeImplementations(set);

  const std::string base = extractGates(dir, "and");
  // "A+B" has no OR gate in the "and" model, and the other three texts parse to the empty group;
  // none of them prints anything.
  for (const char *formula : {"A+B", "", "()", "!"}) {
    set = build(base, formula, "P", &printed);
    EXPECT_EQ(implementationCount(set), 0) << formula;
    EXPECT_EQ(printed, "") << formula;
    freeImplementations(set);
  }
  // A null set is accepted both by the release call and by the count, which gives zero.
  freeImplementations(nullptr);
  EXPECT_EQ(implementationCount(nullptr), 0);
}

TEST(FormulaBuilder, TextsStayValidUntilTheSetIsReleased) {
  ScratchDir dir;
  const std::string base = extractGates(dir, "and");
  ImplementationSet *set = build(base, "A.B", "P");
  ASSERT_EQ(implementationCount(set), 1);
  // Written once by the driver, before any thresholds.
  EXPECT_NE(set->implementations[0]->text.find("s1=\"0\" s2=\"0\""), std::string::npos);
  const char *first = implementationNetwork(set, 0);
  const std::string firstText = first;
  // Texts written with other thresholds must not overwrite or invalidate the pointer returned
  // earlier for the same implementation.
  const char *other = implementationSbml(set, 0, 10.0, 20.0);
  EXPECT_NE(std::string(other).find("s1=\"10\" s2=\"20\""), std::string::npos);
  const char *again = implementationNetwork(set, 0);
  EXPECT_EQ(firstText, again);
  EXPECT_EQ(firstText, first);
  EXPECT_NE(std::string(other).find("s1=\"10\" s2=\"20\""), std::string::npos);
  // With thresholds 50 and 500, this call is expected to return the stored network text, whose
  // thresholds are both 0.
  EXPECT_EQ(implementationSbmlString(set, 0, 50.0, 500.0), firstText);
  freeImplementations(set);
}

// Run under LeakSanitizer, this shows that every request releases its library, gates, reaction
// records and implementations.
TEST(FormulaBuilder, RepeatedRequestsReleaseEverything) {
  ScratchDir dir;
  const std::string base = extractGates(dir, "andnot");
  for (int i = 0; i < 20; ++i) {
    // Odd passes ask for "A.!I" and even passes for "I+A", so both formulas are released
    // repeatedly.
    ImplementationSet *set = build(base, i % 2 ? "A.!I" : "I+A", "P");
    for (int k = 0; k < implementationCount(set); ++k) implementationNetwork(set, k);
    freeImplementations(set);
  }
}

TEST(FormulaBuilder, WritesFilesOnRequest) {
  ScratchDir dir;
  const std::string base = extractGates(dir, "and");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The file reseau_0.xml lands in the current directory; the directory is restored before the
  // comparison, so a failed expectation does not leave the process elsewhere.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ImplementationSet *set = build(base, "A.B", "P");
  computeImplementations(set, "A.B", "P", true);
  const std::string written = readFile(dir.file("reseau_0.xml"));
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(written, set->implementations[0]->text);
  freeImplementations(set);
}

TEST(FormulaBuilder, TooComplexFormulaIsRefusedWithItsMessage) {
  ScratchDir dir;
  const std::string base = extractGates(dir, "and");
  std::string printed;
  // Nine operands go past the bound of 100000 equivalent forms, and the refusal comes back as the
  // set's reason rather than as printed text.
  ImplementationSet *set = build(base, "A.B.C.D.E.F.G.H.I", "P", &printed);
  EXPECT_EQ(implementationCount(set), 0);
  EXPECT_STREQ(implementationRefusal(set), "formula too complex: more than 100000 equivalent forms");
  EXPECT_EQ(printed, "");
  // The same set searched again for a formula within the bound no longer says it was refused.
  computeImplementations(set, "A.B", "P", false);
  EXPECT_EQ(implementationCount(set), 1);
  EXPECT_STREQ(implementationRefusal(set), "");
  freeImplementations(set);

  // Formulas within the bound, including the empty one, leave the refusal empty.
  for (const char *formula : {"A.B", "A+B", ""}) {
    set = build(base, formula, "P");
    EXPECT_STREQ(implementationRefusal(set), "") << formula;
    freeImplementations(set);
  }
  EXPECT_STREQ(implementationRefusal(nullptr), "");
}
