// Species classification, candidate inputs and weight tables of a circuit.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

#include "circuit_test_util.h"

// A namespace of its own: other test files give their codes the same short names.
namespace circuit_model_test {
namespace {

// Enzyme codes first, then species, as the search numbers them.
enum Code { E1, E2, E3, E4, A, B, C, P, Q, I, X, Y, kCodes };

using Rows = std::vector<const EquationRow *>;
using Set = std::set<int>;

// One expected classification. rows builds the case's rows in a fresh RowBook, and each set is
// compared with the Circuit field of the same meaning.
struct ClassCase {
  const char *name;
  std::function<Rows(RowBook &)> rows;
  Set inputs, outputs, substrates, shared, enzymes, elements;
};

TEST(CircuitModel, ClassifiesSpeciesOfItsRows) {
  const std::vector<ClassCase> cases = {
      {"two substrates, one product",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A, B}, {P})};
       },
       {A, B},
       {P},
       {A, B},
       {},
       {E1},
       {E1, A, B, P}},
      {"species made by one row and used by another is internal",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A}, {B}), b.reaction(E2, {B}, {P})};
       },
       {A},
       {P},
       {A, B},
       {},
       {E1, E2},
       {E1, E2, A, B, P}},
      {"substrate of two rows is shared",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A}, {P}), b.reaction(E2, {A}, {Q})};
       },
       {A},
       {P, Q},
       {A},
       {A},
       {E1, E2},
       {E1, E2, A, P, Q}},
      {"shared even when internal",
       [](RowBook &b) {
         // B is made by E1 and consumed by both E2 and E3. It is expected in substrates and in
         // sharedSubstrates, though it is no input.
         return Rows{b.reaction(E1, {A}, {B}), b.reaction(E2, {B}, {P}), b.reaction(E3, {B}, {Q})};
       },
       {A},
       {P, Q},
       {A, B},
       {B},
       {E1, E2, E3},
       {E1, E2, E3, A, B, P, Q}},
      {"rows that feed each other leave no output",
       [](RowBook &b) {
         // A and B are each made by one row and used by the other, so nothing is left as input or
         // output. The loop then expects no predecessor sets and no weights.
         return Rows{b.reaction(E1, {A}, {B}), b.reaction(E2, {B}, {A})};
       },
       {},
       {},
       {A, B},
       {},
       {E1, E2},
       {E1, E2, A, B}},
      {"an inhibitor nothing makes is an input; the inhibited enzyme is no substrate",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A}, {P}), b.inhibition(E1, I, {P})};
       },
       {A, I},
       {P},
       {A, I},
       {},
       {E1},
       {E1, A, P, I}},
  };
  for (const ClassCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own book, so codes and rows never carry over between cases.
    RowBook book(kCodes);
    Circuit circuit(c.rows(book), *book.search);
    EXPECT_EQ(circuit.inputs, c.inputs);
    EXPECT_EQ(circuit.outputs, c.outputs);
    EXPECT_EQ(circuit.substrates, c.substrates);
    EXPECT_EQ(circuit.sharedSubstrates, c.shared);
    EXPECT_EQ(circuit.enzymes, c.enzymes);
    EXPECT_EQ(circuit.elements, c.elements);
    // The firing bound is expected to be the row count plus 20. For example, two rows give 22.
    EXPECT_EQ(circuit.maxFirings, static_cast<int>(circuit.equations.size()) + 20);
    if (c.outputs.empty()) {
      EXPECT_TRUE(circuit.predecessorSets.empty());
      EXPECT_TRUE(circuit.weights.empty());
    }
  }
}

// Codes absent from the output's table are read as 0, so a 0 entry here passes whether the code is
// missing or stored with weight 0.
struct WeightCase {
  const char *name;
  std::function<Rows(RowBook &)> rows;
  int output;
  std::map<int, double> weights;  // expected weight of each listed code
  Set predecessors;
};

TEST(CircuitModel, WeightTablesReachTheThreshold) {
  const std::vector<WeightCase> cases = {
      {"single row", [](RowBook &b) { return Rows{b.reaction(E1, {A}, {P})}; }, P, {{A, 10}, {P, 10}}, {A}},
      {"both substrates of one row",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A, B}, {P})};
       },
       P,
       {{A, 10}, {B, 10}},
       {A, B}},
      {"chain feeds the row's substrate",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {C}, {A}), b.reaction(E2, {A, B}, {P})};
       },
       P,
       {{C, 10}, {B, 10}, {A, 10}},
       {B, C}},
      {"two rows to the output add their needs",
       [](RowBook &b) {
         // Each of the two rows into P needs 10 of A, and the needs add up to 20.
         return Rows{b.reaction(E1, {A}, {P}), b.reaction(E2, {A}, {P})};
       },
       P,
       {{A, 20}},
       {A}},
      {"nothing ready: the code with most settled products is forced",
       [](RowBook &b) {
         // A and B feed each other, so neither becomes ready on its own. The test expects all
         // three of B, A and C to reach 10, with only C left as a predecessor.
         return Rows{b.reaction(E1, {A}, {B}), b.reaction(E2, {B}, {A}), b.reaction(E3, {B}, {P}),
                     b.reaction(E4, {C}, {A})};
       },
       P,
       {{B, 10}, {A, 10}, {C, 10}},
       {C}},
      {"a candidate reached only through the enzyme is never settled",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A}, {P}), b.inhibition(E1, I, {Y})};
       },
       P,
       {{A, 10}, {I, 0}},
       {A, I}},
      {"the same rows seen from the other output",
       [](RowBook &b) {
         return Rows{b.reaction(E1, {A}, {P}), b.inhibition(E1, I, {Y})};
       },
       Y,
       {{I, 10}, {A, 0}},
       {I}},
  };
  for (const WeightCase &c : cases) {
    SCOPED_TRACE(c.name);
    RowBook book(kCodes);
    Circuit circuit(c.rows(book), *book.search);
    ASSERT_TRUE(circuit.weights.count(c.output));
    const std::map<int, double> &table = circuit.weights.at(c.output);
    for (const auto &expected : c.weights) {
      auto found = table.find(expected.first);
      EXPECT_DOUBLE_EQ(found == table.end() ? 0.0 : found->second, expected.second)
          << "code " << expected.first;
    }
    EXPECT_EQ(circuit.predecessorSets.at(c.output), c.predecessors);
    // The computed predecessors must match the table stored at construction.
    EXPECT_EQ(circuit.predecessors(c.output), c.predecessors);
  }
}

TEST(CircuitModel, UpstreamSetFollowsConsumedSpeciesOnly) {
  RowBook book(kCodes);
  // The inhibitor I feeds Y through the enzyme only; C feeds P through A.
  Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {C}, {A}), book.inhibition(E1, I, {Y})},
                  *book.search);
  EXPECT_EQ(circuit.upstreamSet(P), (Set{A, B, C, P}));
  EXPECT_EQ(circuit.upstreamSet(Y), (Set{I, Y}));
  EXPECT_EQ(circuit.predecessors(P), (Set{B, C, I}));
}

TEST(CircuitModel, TargetComesFromTheSearchEvaluator) {
  RowBook book(kCodes);
  // Setting a threshold other than the default shows that the weights follow the evaluator's
  // value.
  book.evaluator().realThreshold = 7.5;
  Circuit circuit({book.reaction(E1, {A}, {P}), book.reaction(E2, {A}, {P})}, *book.search);
  // Each row's need is added and truncated in turn: 7, then 14.
  EXPECT_DOUBLE_EQ(circuit.weights[P][A], 14.0);
  // The output's own weight is the threshold itself, untruncated.
  EXPECT_DOUBLE_EQ(circuit.weights[P][P], 7.5);
}

TEST(CircuitModel, CopiesShareRowsAndGates) {
  RowBook book(kCodes);
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  Circuit copy = circuit;
  EXPECT_EQ(copy.equations, circuit.equations);
  EXPECT_EQ(copy.search, circuit.search);
  std::vector<int> start(kCodes, 0);
  // E1 sits at exactly 2 so the row can fire, and A and B give it three rounds of substrate.
  start[A] = start[B] = 3;
  start[E1] = 2;
  EXPECT_EQ(copy.simulate(start, false), circuit.simulate(start, false));
}

TEST(CircuitModel, PrintWritesRowsCandidatesAndGates) {
  RowBook book(5);  // E1 = 0, then A = 1, B = 2, P = 3, and a code 4 no row touches
  Circuit circuit({book.reaction(0, {1, 2}, {3})}, *book.search);
  // The gate is registered by the address of a local, valid only while this test runs.
  FoundGate gate({1, 2}, 3, "AND", {}, {}, {});
  circuit.foundGates[gate.key] = &gate;
  std::ostringstream out;
  // stdout is redirected because print also writes the gate equation there. It is restored before
  // any check.
  std::streambuf *saved = std::cout.rdbuf(out.rdbuf());
  const std::string text = circuit.print();
  std::cout.rdbuf(saved);
  EXPECT_EQ(text,
            "Circuit : \nEquations internes utilis\xe9"
            "es : \nEntree 0    : 2   -1  -1  1   0   \n"
            "Pred : 3=[1, 2, ], \n"
            "Portes internes d\xe9t\xe9"
            "ct\xe9"
            "es : \nAND\n1+2=3\n");
  EXPECT_EQ(out.str(), "1+2=3\n");
}

}  // namespace
}  // namespace circuit_model_test
