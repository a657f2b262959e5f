#include "formula/library.h"

#include <gtest/gtest.h>

#include "formula_test_util.h"

namespace {

std::string joined(const std::vector<std::string> &names) {
  std::string s;
  for (const auto &n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

std::string joined(const std::set<std::string> &names) {
  return joined(std::vector<std::string>(names.begin(), names.end()));
}

// The gates under one key in filing order, each as its inputs, "=", its type.
std::string filed(const GateList &gates) {
  std::string s;
  for (const LibraryGate *g : gates) s += (s.empty() ? "" : " ") + joined(g->inputs) + "=" + g->type;
  return s;
}

struct Loaded {
  Lib_v1 library;
  std::string printed;
};

std::unique_ptr<Loaded> load(const std::string &path) {
  auto l = std::make_unique<Loaded>();
  testing::internal::CaptureStdout();
  l->library.load(path);
  l->printed = testing::internal::GetCapturedStdout();
  return l;
}

}  // namespace

TEST(FormulaLibrary, FilesMirrorsOrderingsAndFanOutGates) {
  auto l = load(dataFile("filing_gates.csv"));
  const Lib_v1 &lib = l->library;
  EXPECT_EQ(l->printed, "");
  struct Case {
    const char *output, *type, *gates;
  };
  const Case byOutput[] = {
      {"c", "NOTOR", "b,a=NOTOR"},
      {"c", "ORNOT", "a,b=ORNOT"},
      {"c", "AND", "b,a=AND a,b=AND"},
      {"d", "AND", "a,b,c=AND a,c,b=AND b,a,c=AND b,c,a=AND c,a,b=AND c,b,a=AND"},
      {"y", "NOT", "x=NOT"},
      {"y", "YES", "x=YES"},
      {"c", "OR", "c,c=OR"},
      {"q", "AND", ""},
  };
  for (const Case &c : byOutput)
    EXPECT_EQ(filed(lib.gatesProducing(c.output, c.type)), c.gates) << c.output << "=" << c.type;

  EXPECT_EQ(filed(lib.gatesWithInputs({"b", "a"}, "NOTOR")), "b,a=NOTOR");
  EXPECT_EQ(filed(lib.gatesWithInputs({"a", "b"}, "ORNOT")), "a,b=ORNOT");
  EXPECT_EQ(filed(lib.gatesWithInputs({"c", "a", "b"}, "AND")), "c,a,b=AND");
  EXPECT_EQ(filed(lib.gatesWithInputs({"a", "b"}, "OR")), "");
  EXPECT_EQ(lib.byInputs().count("x=YES"), 1u);

  // Species of the filed gates, each with one fan-out gate, after every gate of the database.
  EXPECT_EQ(joined(lib.species), "E,F,a,b,c,n,x");
  const LibraryGate *fanOut = lib.gatesProducing("n", "OR").at(0);
  EXPECT_EQ(fanOut->line(), "DEMUTIPLICATOR n");
  EXPECT_EQ(joined(fanOut->internal()), "n");
  EXPECT_EQ(lib.byInputs().count("x+x=OR"), 1u);
  EXPECT_EQ(lib.gateCount(), 2u + 2 + 6 + 1 + 1 + 7);
  EXPECT_GT(fanOut->serial, lib.gatesProducing("y", "YES").at(0)->serial);

  // Derived gates share the records and carry every other field of their line.
  const LibraryGate *mirror = lib.gatesProducing("c", "NOTOR").at(0);
  const LibraryGate *read = lib.gatesProducing("c", "ORNOT").at(0);
  ASSERT_EQ(read->reactions().size(), 1u);
  EXPECT_EQ(mirror->reactions(), read->reactions());
  EXPECT_EQ(mirror->body, read->body);
  EXPECT_EQ(mirror->line(), read->line());
  EXPECT_EQ(joined(mirror->enzymes()), "E");
  EXPECT_EQ(read->line().rfind("E/S;2;a;b;1;c;ORNOT;", 0), 0u);

  // The model name is the one of the last "metabolism" line read before the gate.
  EXPECT_EQ(read->model(), "");
  EXPECT_EQ(lib.gatesProducing("c", "AND").at(0)->model(), "/models/first.xml");
  EXPECT_EQ(lib.gatesProducing("y", "YES").at(0)->model(), "/models/second.xml");
}

// The index by inputs is made when first asked for; a gate filed after that is in it too, in order.
TEST(FormulaLibrary, IndexByInputsHoldsGatesFiledAfterItsFirstUse) {
  auto l = load(dataFile("filing_gates.csv"));
  Lib_v1 &lib = l->library;
  EXPECT_EQ(filed(lib.gatesWithInputs({"x"}, "YES")), "x=YES");
  auto body = std::make_shared<GateBody>();
  body->output = "z";
  auto late = std::make_unique<LibraryGate>();
  late->inputs = {"x"};
  late->type = "YES";
  late->body = body;
  lib.add(std::move(late));
  const GateList gates = lib.gatesWithInputs({"x"}, "YES");
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_EQ(gates[0]->output(), "y");
  EXPECT_EQ(gates[1]->output(), "z");
  EXPECT_EQ(lib.byInputs().at("x=YES").size(), 2u);
  EXPECT_EQ(filed(lib.gatesProducing("z", "YES")), "x=YES");
}

TEST(FormulaLibrary, ReadsReactionBlocks) {
  auto l = load(dataFile("filing_gates.csv"));
  const Reaction &r = *l->library.gatesProducing("c", "ORNOT").at(0)->reactions().at(0);
  EXPECT_EQ(r.name, "r1");
  EXPECT_FALSE(r.reversible);
  EXPECT_EQ(r.kineticType, "RANDOM_SEQ");
  EXPECT_EQ(joined(r.substrates), "a");
  EXPECT_EQ(joined(r.products), "c");
  EXPECT_EQ(r.coefficients.at("a"), "1.5 mM");
  EXPECT_EQ(r.coefficients.at("c"), "300");
  EXPECT_EQ(joined(r.enzymes), "E");
  EXPECT_EQ(joined(r.inhibitors), "b");
}

TEST(FormulaLibrary, ClassifiesTheSpeciesOfEachGate) {
  auto l = load(dataFile("classify_gates.csv"));
  struct Case {
    const char *output, *type, *internal, *boundary, *reactionEnzymes;
  };
  const Case cases[] = {
      // Inhibitors make every reaction enzyme internal; the inputs are always internal; an output
      // the gate only produces is neither internal nor boundary.
      {"o1", "NOT", "E1,E2,I1,I2,i1", "s", "E1,E2"},
      {"o2", "YES", "i1", "s", "E1,E2"},
      // An output that is also an irreversible substrate is boundary.
      {"o3", "YES", "i1", "o3,w", "E"},
      // Counted twice in reversible reactions: internal; once: boundary.
      {"o4", "YES", "i1,m", "q", "E"},
      // Substrate of one irreversible reaction and product of another: internal.
      {"o5", "YES", "i1,k", "", "E"},
      // The output is no inhibitor of its gate but stays a substrate; having been one still makes
      // the reaction enzymes internal.
      {"o6", "YES", "E,i1", "o6", "E"},
  };
  for (const Case &c : cases) {
    const GateList &gates = l->library.gatesProducing(c.output, c.type);
    ASSERT_EQ(gates.size(), 1u) << c.output;
    EXPECT_EQ(joined(gates[0]->internal()), c.internal) << c.output;
    EXPECT_EQ(joined(gates[0]->boundary()), c.boundary) << c.output;
    EXPECT_EQ(joined(gates[0]->reactionEnzymes()), c.reactionEnzymes) << c.output;
  }
}

TEST(FormulaLibrary, SkipsMalformedLinesWithAMessage) {
  auto l = load(dataFile("malformed_gates.csv"));
  EXPECT_EQ(l->printed,
            "CSVReader: ligne 2 ignoree (nombre negatif).\n"
            "CSVReader: ligne 3 ignoree (ligne trop courte).\n"
            "CSVReader: ligne 4 ignoree (ligne trop courte).\n"
            "CSVReader: ligne 5 ignoree (ligne trop courte).\n"
            "CSVReader: ligne 6 ignoree (ligne trop courte).\n"
            "CSVReader: ligne 11 ignoree (ligne trop courte).\n");
  const Lib_v1 &lib = l->library;
  // A field without digits counts 0; a line is a gate line only by its first field, so "LEGEND;E/S"
  // is ignored and a species named "metabolism" does not rename the model.
  const GateList &p = lib.gatesProducing("p", "YES");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_TRUE(p[0]->reactions().empty());
  ASSERT_EQ(p[1]->reactions().size(), 1u);
  EXPECT_EQ(p[1]->reactions()[0]->coefficients.at("a"), "2 mM");
  EXPECT_EQ(lib.gatesProducing("q", "YES").size(), 1u);
  EXPECT_EQ(lib.gatesProducing("q", "YES")[0]->model(), "malformed");
  EXPECT_EQ(joined(lib.species), "E,a,metabolism");
}

TEST(FormulaLibrary, MissingDatabaseGivesAnEmptyLibraryAndOneMessage) {
  ScratchDir dir;
  for (const std::string &path : {dir.file("none_gates.csv"), dir.path()}) {
    Lib_v1 lib;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CSVReader(path, lib), "");
    lib.load(path);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "CSVReader: Impossible d'ouvrir le fichier en lecture.\n"
              "CSVReader: Impossible d'ouvrir le fichier en lecture.\n");
    EXPECT_EQ(lib.gateCount(), 0u);
    EXPECT_TRUE(lib.species.empty());
  }
  Lib_v1 lib;
  testing::internal::CaptureStdout();
  EXPECT_EQ(CSVReader(dataFile("filing_gates.csv"), lib), "/models/second.xml");
  testing::internal::GetCapturedStdout();
}

TEST(FormulaLibrary, FieldsKeysAndOrderings) {
  EXPECT_EQ(joined(splitFields("a;;b;", ';')), "a,,b");
  EXPECT_EQ(splitFields("a;;b;c", ';').size(), 4u);
  EXPECT_TRUE(splitFields("", ';').empty());
  EXPECT_EQ(splitFields(";", ';').size(), 1u);

  std::vector<std::vector<std::string>> orders;
  permutations({}, {"a", "b", "c"}, orders);
  std::string all;
  for (const auto &o : orders) all += (all.empty() ? "" : " ") + joined(o);
  EXPECT_EQ(all, "a,b,c a,c,b b,a,c b,c,a c,a,b c,b,a");
  orders.clear();
  permutations({"p"}, {}, orders);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(joined(orders[0]), "p");

  LibraryGate g;
  g.inputs = {"a", "b"};
  auto body = std::make_shared<GateBody>();
  body->output = "c";
  g.body = body;
  g.type = "AND";
  EXPECT_EQ(gateInputsKey(g), "a+b=AND");
  EXPECT_EQ(gateOutputKey(g), "c=AND");
  g.inputs.clear();
  EXPECT_EQ(gateInputsKey(g), "=AND");
}
