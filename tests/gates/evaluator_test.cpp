// Gate evaluation: truth tables over input choices and present/absent assignments, recorded gates and
// their dominance within a gate group.
#include <gtest/gtest.h>

#include "circuit_test_util.h"

namespace {

enum Code { E1, E2, E3, A, B, C, I, P, Q, kCodes };

using Set = std::set<int>;

// type, necessary, absent, fork of one recorded gate
struct Seen {
  std::string type;
  Set necessary, absent, fork;
  bool operator==(const Seen &o) const {
    return type == o.type && necessary == o.necessary && absent == o.absent && fork == o.fork;
  }
};

std::ostream &operator<<(std::ostream &out, const Seen &s) {
  out << s.type << " nec{";
  for (int c : s.necessary) out << c << ",";
  out << "} abs{";
  for (int c : s.absent) out << c << ",";
  out << "} fork{";
  for (int c : s.fork) out << c << ",";
  return out << "}";
}

// Every group's members by key, in group order.
std::map<std::string, std::vector<Seen>> groups(const CircuitSearch &search) {
  std::map<std::string, std::vector<Seen>> out;
  for (const auto &g : search.gateGroups) {
    for (const FoundGate *f : g.second) out[g.first].push_back({f->typeName, f->necessary, f->absent, f->fork});
  }
  return out;
}

std::string key(std::vector<int> inputs, int output) { return gateKey(inputs, output); }

TEST(GateEvaluator, AndRowGivesAndAndTwoYesGates) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(builtinShare());
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);

  const std::map<std::string, std::vector<Seen>> expected = {
      {key({A, B}, P), {{"AND", {}, {}, {}}}},
      {key({A}, P), {{"YES", {B}, {}, {}}}},
      {key({B}, P), {{"YES", {A}, {}, {}}}},
  };
  EXPECT_EQ(groups(*book.search), expected);
  // One assignment for the pair, two per single input; rows evaluated up to each gate's first mismatch.
  EXPECT_EQ(book.evaluator().assignmentsTried, 5);
  EXPECT_EQ(book.evaluator().simulations, 17 + 12);
  const FoundGate *gate = *book.search->gateGroups[key({A, B}, P)].begin();
  EXPECT_EQ(gate->inputs, (std::vector<int>{A, B}));
  EXPECT_EQ(gate->output, P);
  EXPECT_EQ(gate->equations, RowSet(circuit.equations.begin(), circuit.equations.end()));
  EXPECT_EQ(circuit.foundGates.size(), 3u);
}

TEST(GateEvaluator, InhibitedRowGivesAndNotYesAndNot) {
  for (bool sumMode : {false, true}) {
    SCOPED_TRACE(sumMode ? "sum mode" : "plain counting");
    RowBook book(kCodes);
    book.evaluator().setLibrary(builtinShare());
    book.evaluator().sumMode = sumMode;
    Circuit circuit({book.reaction(E1, {A}, {P}), book.inhibition(E1, I, {P})}, *book.search);
    book.evaluator().testCircuit(circuit, *book.search, nullptr);
    const std::map<std::string, std::vector<Seen>> expected = {
        {key({A, I}, P), {{"ANDNOT", {}, {}, {}}}},
        {key({A}, P), {{"YES", {}, {I}, {}}}},
        {key({I}, P), {{"NOT", {A}, {}, {}}}},
    };
    EXPECT_EQ(groups(*book.search), expected);
  }
}

TEST(GateEvaluator, TooFewCandidatesMakeNoAssignment) {
  RowBook book(kCodes);
  GateLibraryShare share = builtinShare();
  share.groupInputs.resize(1);  // the two-input group only
  share.groupGates.resize(1);
  book.evaluator().setLibrary(share);
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(book.evaluator().assignmentsTried, 0);
  EXPECT_EQ(book.evaluator().simulations, 0);
  EXPECT_TRUE(book.search->gateGroups.empty());
}

TEST(GateEvaluator, AssignmentsRunFromAllAbsentToAllPresent) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}}));
  // P depends on A alone, so YES holds under all four assignments of B and C.
  Circuit circuit({book.reaction(E1, {A}, {P}), book.reaction(E2, {B}, {Q}), book.reaction(E3, {C}, {Q})},
                  *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  // The group keeps the first record (nothing held present); the circuit lists the last one.
  EXPECT_EQ(groups(*book.search)[key({A}, P)], (std::vector<Seen>{{"YES", {}, {}, {}}}));
  EXPECT_EQ(circuit.foundGates.at(key({A}, P))->necessary, (Set{B, C}));
  EXPECT_EQ(book.evaluator().assignmentsTried, 3 * 4);
}

TEST(GateEvaluator, ForkAssignmentsNeedAllowFork) {
  for (bool allowFork : {false, true}) {
    SCOPED_TRACE(allowFork ? "forks allowed" : "forks refused");
    RowBook book(kCodes);
    book.evaluator().setLibrary(oneInputShare({{"NOT", {1, 0}}, {"YES", {0, 1}}}));
    book.evaluator().allowFork = allowFork;
    Circuit circuit({book.reaction(E1, {A}, {P}), book.reaction(E2, {A}, {Q})}, *book.search);
    book.evaluator().testCircuit(circuit, *book.search, nullptr);
    EXPECT_EQ(book.evaluator().assignmentsTried, 2);
    if (allowFork) {
      const std::map<std::string, std::vector<Seen>> expected = {
          {key({A}, P), {{"YES", {}, {}, {A}}}},
          {key({A}, Q), {{"YES", {}, {}, {A}}}},
      };
      EXPECT_EQ(groups(*book.search), expected);
    } else {
      EXPECT_EQ(book.evaluator().simulations, 0);
      EXPECT_TRUE(book.search->gateGroups.empty());
    }
  }
}

TEST(GateEvaluator, SharedSubstrateHeldPresentIsNoFork) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {B}, {Q})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(groups(*book.search)[key({A}, P)], (std::vector<Seen>{{"YES", {B}, {}, {}}}));
}

TEST(GateEvaluator, ExpectedOutputOtherThanZeroOrOneNeverMatches) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"TWO", {0, 2}}, {"YES", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(groups(*book.search), (std::map<std::string, std::vector<Seen>>{{key({A}, P), {{"YES", {}, {}, {}}}}}));
}

TEST(GateEvaluator, TwoTypesOnOneAssignmentShareTheGroup) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}, {"BUF", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(groups(*book.search)[key({A}, P)],
            (std::vector<Seen>{{"YES", {}, {}, {}}, {"BUF", {}, {}, {}}}));
}

TEST(GateEvaluator, FewerRowsWinWhicheverComesFirst) {
  for (bool smallFirst : {false, true}) {
    SCOPED_TRACE(smallFirst ? "smaller circuit first" : "larger circuit first");
    RowBook book(kCodes);
    book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}}));
    const EquationRow *r1 = book.reaction(E1, {A}, {P});
    const EquationRow *r2 = book.reaction(E2, {B}, {Q});
    Circuit small({r1}, *book.search);
    Circuit large({r1, r2}, *book.search);
    GateEvaluator &ev = book.evaluator();
    if (smallFirst) {
      ev.testCircuit(small, *book.search, nullptr);
      ev.testCircuit(large, *book.search, nullptr);
    } else {
      ev.testCircuit(large, *book.search, nullptr);
      ev.testCircuit(small, *book.search, nullptr);
    }
    const GateGroup &group = book.search->gateGroups[key({A}, P)];
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ((*group.begin())->equations, RowSet{r1});
    // The larger circuit still lists its own record.
    EXPECT_EQ(large.foundGates.at(key({A}, P))->equations.size(), 2u);
  }
}

TEST(GateEvaluator, SameRowsFewerNecessarySpeciesWin) {
  RowBook book(kCodes);
  GateEvaluator &ev = book.evaluator();
  ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {C}, {Q})}, *book.search);
  const auto tryWith = [&](const Set &necessary) {
    ev.groupIndex = 0;
    ev.inputs = {A};
    ev.output = P;
    ev.necessary = necessary;
    ev.absent = {};
    ev.evaluateAssignment(circuit, *book.search);
    return circuit.foundGates.at(key({A}, P));
  };
  const GateGroup &group = book.search->gateGroups[key({A}, P)];
  FoundGate *first = tryWith({B, C});
  EXPECT_EQ(group, GateGroup{first});
  FoundGate *fewer = tryWith({B});  // a subset replaces
  EXPECT_EQ(group, GateGroup{fewer});
  FoundGate *same = tryWith({B});  // the same set: the later record replaces
  EXPECT_EQ(group, GateGroup{same});
  tryWith({B, C});  // a superset is left out
  EXPECT_EQ(group, GateGroup{same});
  EXPECT_NE(first, fewer);
  EXPECT_NE(fewer, same);
  // Records that left the group are still alive: the first one can be read.
  EXPECT_EQ(first->necessary, (Set{B, C}));
}

TEST(GateEvaluator, CircuitsOverTheAssignmentBoundAreSkippedAndCounted) {
  for (int limit : {2, 3}) {
    SCOPED_TRACE(limit);
    RowBook book(kCodes);
    GateEvaluator &ev = book.evaluator();
    ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
    ev.assignmentBitLimit = limit;
    // Four substrates: a one-input choice leaves three to assign.
    Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {C, I}, {Q})}, *book.search);
    ev.testCircuit(circuit, *book.search, nullptr);
    EXPECT_EQ(ev.skippedCircuits, limit == 2 ? 1 : 0);
    EXPECT_EQ(ev.assignmentsTried, limit == 2 ? 0 : 4 * 8);
  }
}

TEST(GateEvaluator, GroupWithoutGatesCountsAssignmentsOnly) {
  RowBook book(kCodes);
  GateLibraryShare share;
  share.groupInputs = {1};
  share.groupGates = {{}};
  book.evaluator().setLibrary(share);
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(book.evaluator().assignmentsTried, 4);
  EXPECT_EQ(book.evaluator().simulations, 0);
}

TEST(GateEvaluator, PlainModeUsesInputLevelAndIntegerThreshold) {
  for (int threshold : {7, 8}) {
    RowBook book(kCodes);
    GateEvaluator &ev = book.evaluator();
    ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
    ev.weightedMode = false;
    ev.inputLevel = 7;
    ev.intThreshold = threshold;
    Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
    ev.testCircuit(circuit, *book.search, nullptr);
    EXPECT_EQ(book.search->gateGroups.size(), threshold == 7 ? 1u : 0u) << threshold;
  }
}

TEST(GateEvaluator, GateTypesTextListsEachGroup) {
  GateEvaluator ev(1, 1);
  ev.setLibrary(builtinShare());
  EXPECT_EQ(ev.gateTypesText(), "[AND , OR , XOR , NAND , NOR , NOTAND , ANDNOT , NOTOR , ORNOT][AND , OR][NOT , YES]");
  EXPECT_EQ(ev.groupCount, 3);
  EXPECT_EQ(ev.groupSizes, (std::vector<int>{9, 2, 2}));
  ev.setLibrary(builtinShare(8, 3));
  EXPECT_EQ(ev.gateTypesText(), "[OR][AND]");
}

TEST(GateEvaluator, UnusableLibraryGatesNeverMatch) {
  RowBook book(kCodes);
  GateLibraryShare share;
  share.groupInputs = {1, 0};
  LogicGate shortRows{{{0}, {1}}, "SHORT"};      // rows without the expected output
  LogicGate fewRows{{{0, 0}}, "FEW"};            // one row of two
  LogicGate yes{{{0, 0}, {1, 1}}, "YES"};
  LogicGate none{{{1}}, "NONE"};                 // no inputs at all
  share.groupGates = {{shortRows, fewRows, yes}, {none}};
  book.evaluator().setLibrary(share);
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(groups(*book.search), (std::map<std::string, std::vector<Seen>>{{key({A}, P), {{"YES", {}, {}, {}}}}}));
}

}  // namespace
