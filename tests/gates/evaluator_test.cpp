// Gate evaluation: truth tables over input choices and present/absent assignments, recorded gates and
// their dominance within a gate group.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "circuit_test_util.h"

// A namespace of its own: other test files give their codes the same short names.
namespace evaluator_test {
namespace {

// Enzyme codes E1 to E3 come first and species after them, all in one code space; kCodes (9) sizes
// the RowBook and every per-code vector.
enum Code { E1, E2, E3, A, B, C, I, P, Q, kCodes };

using Set = std::set<int>;

// type, necessary, absent, fork of one recorded gate
struct Seen {
  // Rows are not kept, so two records compare equal by type and species sets alone.
  std::string type;
  Set necessary, absent, fork;
  bool operator==(const Seen &o) const {
    return type == o.type && necessary == o.necessary && absent == o.absent && fork == o.fork;
  }
};

// Google Test uses this to print Seen values when an EXPECT_EQ on groups fails.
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
  // Keyed by gate key; each vector keeps the order in which the group iterates its records.
  std::map<std::string, std::vector<Seen>> out;
  for (const auto &g : search.gateGroups) {
    for (const FoundGate *f : g.second)
      out[g.first].push_back({f->typeName, f->necessary, f->absent, f->fork});
  }
  return out;
}

// Copies the input list so that brace lists such as {A, B} can be passed directly.
std::string key(std::vector<int> inputs, int output) { return gateKey(inputs, output); }

TEST(GateEvaluator, AndRowGivesAndAndTwoYesGates) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(builtinShare());
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);

  // A alone gives P only while B is held present, so each single-input YES lists the other
  // substrate as necessary.
  const std::map<std::string, std::vector<Seen>> expected = {
      {key({A, B}, P), {{"AND", {}, {}, {}}}},
      {key({A}, P), {{"YES", {B}, {}, {}}}},
      {key({B}, P), {{"YES", {A}, {}, {}}}},
  };
  EXPECT_EQ(groups(*book.search), expected);
  // One assignment for the pair, two per single input; rows evaluated up to each gate's first mismatch.
  EXPECT_EQ(book.evaluator().assignmentsTried, 5);
  EXPECT_EQ(book.evaluator().simulations, 17 + 12);
  // The recorded gate keeps its inputs, its output and the full row set of the circuit that
  // produced it.
  const FoundGate *gate = *book.search->gateGroups[key({A, B}, P)].begin();
  EXPECT_EQ(gate->inputs, (std::vector<int>{A, B}));
  EXPECT_EQ(gate->output, P);
  EXPECT_EQ(gate->equations, RowSet(circuit.equations.begin(), circuit.equations.end()));
  // One entry per gate key: the pair key and the two single-input keys.
  EXPECT_EQ(circuit.foundGates.size(), 3u);
}

TEST(GateEvaluator, InhibitedRowGivesAndNotYesAndNot) {
  // The inhibition row gives the same three records whether or not sum mode is on.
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
  // With one substrate there is no pair of inputs to choose, so the evaluator neither counts an
  // assignment nor runs a simulation.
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
  std::ostringstream log;  // with a log the circuit lists its dominated records too
  book.evaluator().testCircuit(circuit, *book.search, &log);
  // The group keeps the first record (nothing held present); the circuit lists the last one.
  EXPECT_EQ(groups(*book.search)[key({A}, P)], (std::vector<Seen>{{"YES", {}, {}, {}}}));
  EXPECT_EQ(circuit.foundGates.at(key({A}, P))->necessary, (Set{B, C}));
  // P has the single choice A with B and C left over (4 assignments); Q has the choices B and C,
  // each with two others left (4 each): 3 × 4 = 12.
  EXPECT_EQ(book.evaluator().assignmentsTried, 3 * 4);
}

TEST(GateEvaluator, ForkAssignmentsNeedAllowFork) {
  for (bool allowFork : {false, true}) {
    SCOPED_TRACE(allowFork ? "forks allowed" : "forks refused");
    RowBook book(kCodes);
    book.evaluator().setLibrary(oneInputShare({{"NOT", {1, 0}}, {"YES", {0, 1}}}));
    book.evaluator().allowFork = allowFork;
    // A feeds both rows, so it is a shared substrate; with no other substrate, each output gets
    // one assignment, in which A is the input and therefore a fork.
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
      // Fork assignments are counted as tried but dropped before any simulation.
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
  // B feeds both rows; when B is held present it is not listed as a fork, and the recorded gate
  // shows an empty fork set.
  EXPECT_EQ(groups(*book.search)[key({A}, P)], (std::vector<Seen>{{"YES", {B}, {}, {}}}));
}

TEST(GateEvaluator, ExpectedOutputOtherThanZeroOrOneNeverMatches) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"TWO", {0, 2}}, {"YES", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  // An expected output of 2 is treated as "off"; TWO then disagrees with P's row where A is
  // present and is never recorded.
  EXPECT_EQ(groups(*book.search),
            (std::map<std::string, std::vector<Seen>>{{key({A}, P), {{"YES", {}, {}, {}}}}}));
}

TEST(GateEvaluator, TwoTypesOnOneAssignmentShareTheGroup) {
  RowBook book(kCodes);
  book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}, {"BUF", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  // Dominance only compares records of the same type, so two types with identical truth tables
  // both stay in one group.
  EXPECT_EQ(groups(*book.search)[key({A}, P)], (std::vector<Seen>{{"YES", {}, {}, {}}, {"BUF", {}, {}, {}}}));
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
    std::ostringstream log;
    // Either order ends with the one-row record: a later strict subset of rows evicts the larger
    // record, and a later strict superset is dropped.
    if (smallFirst) {
      ev.testCircuit(small, *book.search, &log);
      ev.testCircuit(large, *book.search, &log);
    } else {
      ev.testCircuit(large, *book.search, &log);
      ev.testCircuit(small, *book.search, &log);
    }
    const GateGroup &group = book.search->gateGroups[key({A}, P)];
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ((*group.begin())->equations, RowSet{r1});
    // The larger circuit still lists its own record.
    EXPECT_EQ(large.foundGates.at(key({A}, P))->equations.size(), 2u);
  }
}

TEST(GateEvaluator, GroupsDoNotDependOnTheLog) {
  // A log only makes circuits list their dominated records as well; the groups must come out the
  // same with or without one.
  std::map<std::string, std::vector<Seen>> withLog, without;
  for (bool logged : {true, false}) {
    RowBook book(kCodes);
    book.evaluator().setLibrary(builtinShare());
    book.evaluator().allowFork = true;
    const EquationRow *r1 = book.reaction(E1, {A, B}, {P});
    const EquationRow *r2 = book.inhibition(E1, I, {P});
    const EquationRow *r3 = book.reaction(E2, {P, C}, {Q});
    const EquationRow *r4 = book.reaction(E3, {B}, {Q});
    std::ostringstream log;
    for (const std::vector<const EquationRow *> &rows :
         {std::vector<const EquationRow *>{r1, r2, r3, r4}, {r1, r2}, {r1, r2, r4}, {r3, r4}}) {
      Circuit circuit(rows, *book.search);
      book.evaluator().testCircuit(circuit, *book.search, logged ? &log : nullptr);
    }
    (logged ? withLog : without) = groups(*book.search);
  }
  EXPECT_FALSE(withLog.empty());
  EXPECT_EQ(withLog, without);
}

TEST(GateEvaluator, SameRowsFewerNecessarySpeciesWin) {
  RowBook book(kCodes);
  GateEvaluator &ev = book.evaluator();
  ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
  Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {C}, {Q})}, *book.search);
  // Sets the evaluator's per-assignment fields directly, with group 0 being the only one-input
  // group, then evaluates once; each call leaves a fresh record in circuit.foundGates.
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
  // With equal rows and equal necessary sets, the old record counts as covered and leaves, so the
  // newest one stays.
  FoundGate *same = tryWith({B});  // the same set: the later record replaces
  EXPECT_EQ(group, GateGroup{same});
  // Same rows and a strict superset of necessary species: the new record is dominated and not
  // added.
  tryWith({B, C});  // a superset is left out
  EXPECT_EQ(group, GateGroup{same});
  EXPECT_NE(first, fewer);
  EXPECT_NE(fewer, same);
  // Records that left the group are still alive: the first one can be read.
  EXPECT_EQ(first->necessary, (Set{B, C}));
}

TEST(GateEvaluator, CircuitsOverTheAssignmentBoundAreSkippedAndCounted) {
  for (int limit : {31, 32}) {
    SCOPED_TRACE(limit);
    RowBook book(kCodes);
    GateEvaluator &ev = book.evaluator();
    ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
    // Two outputs with two candidates each give four single-input choices; each leaves three
    // substrates to assign, 8 ways: 32 assignments, over 31 but not over 32.
    ev.assignmentLimit = limit;
    // Four substrates, two candidates per output: four one-input choices with three others to assign.
    Circuit circuit({book.reaction(E1, {A, B}, {P}), book.reaction(E2, {C, I}, {Q})}, *book.search);
    ev.testCircuit(circuit, *book.search, nullptr);
    // Over the bound the whole circuit is skipped before any assignment is tried.
    EXPECT_EQ(ev.skippedCircuits, limit == 31 ? 1 : 0);
    EXPECT_EQ(ev.assignmentsTried, limit == 31 ? 0 : 4 * 8);
    EXPECT_EQ(book.search->gateGroups.empty(), limit == 31);
  }
}

TEST(GateEvaluator, GroupWithoutGatesCountsAssignmentsOnly) {
  RowBook book(kCodes);
  GateLibraryShare share;
  share.groupInputs = {1};
  // One group of one-input gates with an empty gate list.
  share.groupGates = {{}};
  book.evaluator().setLibrary(share);
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  // The choices A and B each leave one substrate to assign, 2 ways each: 4 assignments, and with
  // no gates nothing is simulated.
  EXPECT_EQ(book.evaluator().assignmentsTried, 4);
  EXPECT_EQ(book.evaluator().simulations, 0);
}

TEST(GateEvaluator, PlainModeUsesInputLevelAndIntegerThreshold) {
  for (int threshold : {7, 8}) {
    RowBook book(kCodes);
    GateEvaluator &ev = book.evaluator();
    ev.setLibrary(oneInputShare({{"YES", {0, 1}}}));
    // Unweighted mode: the inputs take inputLevel and P is compared with intThreshold; at 7 the
    // YES gate is recorded, at 8 nothing is.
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
  EXPECT_EQ(ev.gateTypesText(),
            "[AND , OR , XOR , NAND , NOR , NOTAND , ANDNOT , NOTOR , ORNOT][AND , OR][NOT , YES]");
  // The built-in library has three groups, with 9, 2 and 2 gates, listed in group order.
  EXPECT_EQ(ev.groupCount, 3);
  EXPECT_EQ(ev.groupSizes, (std::vector<int>{9, 2, 2}));
  // Run 3's share of an eight-way split keeps one OR group and one AND group.
  ev.setLibrary(builtinShare(8, 3));
  EXPECT_EQ(ev.gateTypesText(), "[OR][AND]");
}

TEST(GateEvaluator, UnusableLibraryGatesNeverMatch) {
  RowBook book(kCodes);
  GateLibraryShare share;
  // The second group has no inputs at all, so its only gate cannot be matched.
  share.groupInputs = {1, 0};
  LogicGate shortRows{{{0}, {1}}, "SHORT"};  // rows without the expected output
  LogicGate fewRows{{{0, 0}}, "FEW"};        // one row of two
  LogicGate yes{{{0, 0}, {1, 1}}, "YES"};
  LogicGate none{{{1}}, "NONE"};  // no inputs at all
  // Only YES has one row per input value plus an output column, so it is the only gate that can
  // match A→P.
  share.groupGates = {{shortRows, fewRows, yes}, {none}};
  book.evaluator().setLibrary(share);
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  book.evaluator().testCircuit(circuit, *book.search, nullptr);
  EXPECT_EQ(groups(*book.search),
            (std::map<std::string, std::vector<Seen>>{{key({A}, P), {{"YES", {}, {}, {}}}}}));
}

// The evaluation as written, over whole rows and step-by-step simulations, with the dominance rules;
// gives each group's records as (type, necessary, absent, fork, rows) in group order.
struct Reference {
  // One record as the reference keeps it, rows included, so that dominance can compare row sets.
  struct Rec {
    std::string type;
    Set necessary, absent, fork;
    RowSet rows;
  };
  std::map<std::string, std::vector<Rec>> groups;
  // Totals counted the same way as the evaluator's assignmentsTried and simulations.
  std::int64_t tried = 0, simulations = 0;

  // Only records of the same type are compared: a strict subset of rows wins. With equal rows, a
  // new necessary set that is a subset of, or equal to, the old one evicts the old record, and a
  // strict superset is dropped. Incomparable necessary sets both stay.
  void record(const std::string &key, Rec f) {
    std::vector<Rec> &group = groups[key];
    bool dominated = false;
    std::vector<std::size_t> leaving;
    for (std::size_t k = 0; k < group.size(); ++k) {
      const Rec &g = group[k];
      if (g.type != f.type) continue;
      const bool gInF = std::includes(f.rows.begin(), f.rows.end(), g.rows.begin(), g.rows.end(), RowOrder());
      const bool fInG = std::includes(g.rows.begin(), g.rows.end(), f.rows.begin(), f.rows.end(), RowOrder());
      if (gInF && !fInG) dominated = true;
      if (fInG && !gInF) leaving.push_back(k);
      if (gInF && fInG) {
        if (std::includes(g.necessary.begin(), g.necessary.end(), f.necessary.begin(), f.necessary.end())) {
          leaving.push_back(k);
        } else if (std::includes(f.necessary.begin(), f.necessary.end(), g.necessary.begin(),
                                 g.necessary.end())) {
          dominated = true;
        }
      }
    }
    // Erased from the back so that the indices still to erase stay valid.
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
      group.erase(group.begin() + static_cast<long>(*it));
    if (!dominated) group.push_back(f);
  }

  // Picks depth + 1 candidates at strictly decreasing indices, so each combination comes once.
  // Example: three candidates with depth 1 give (c1,c0), (c2,c0) and (c2,c1). Too few candidates
  // give none.
  void choose(std::vector<int> &chosen, int count, int depth, const std::vector<int> &c,
              const std::function<void()> &inner) {
    for (int idx = 0; idx < count; ++idx) {
      chosen.push_back(c[static_cast<std::size_t>(idx)]);
      if (depth > 0) {
        choose(chosen, idx, depth - 1, c, inner);
      } else {
        inner();
      }
      chosen.pop_back();
    }
  }

  void test(Circuit &circuit, const GateLibraryShare &lib, bool allowFork, bool sumMode, int n) {
    for (std::size_t g = 0; g < lib.groupInputs.size(); ++g) {
      const int m = lib.groupInputs[g];
      for (int o : circuit.outputs) {
        // Candidate inputs of an output are the species in its predecessor set.
        const std::vector<int> c(circuit.predecessorSets[o].begin(), circuit.predecessorSets[o].end());
        std::vector<int> chosen;
        choose(chosen, static_cast<int>(c.size()), m - 1, c, [&] {
          std::vector<int> inputs(chosen);
          // Sorted so that the gate key does not depend on the order in which the inputs were
          // picked.
          std::sort(inputs.begin(), inputs.end());
          std::vector<int> rest;
          for (int s : circuit.substrates) {
            if (!std::count(inputs.begin(), inputs.end(), s)) rest.push_back(s);
          }
          // Bit j set holds rest[j] present (necessary). When clear, rest[j] is marked absent only
          // if it is also a candidate of this output. v runs from all absent (0) to all present.
          for (unsigned v = 0; v < (1u << rest.size()); ++v) {
            ++tried;
            Set nec, abs, fork;
            for (std::size_t j = 0; j < rest.size(); ++j) {
              if (v >> j & 1) {
                nec.insert(rest[j]);
              } else if (std::count(c.begin(), c.end(), rest[j])) {
                abs.insert(rest[j]);
              }
            }
            // A shared substrate counts as a fork unless this assignment holds it present, whether
            // or not it is an input.
            for (int s : circuit.sharedSubstrates) {
              if (!nec.count(s)) fork.insert(s);
            }
            // Counted in tried above, but refused forks never reach a simulation.
            if (!allowFork && !fork.empty()) continue;
            for (const LogicGate &gate : lib.groupGates[g]) {
              bool ok = true;
              // One simulation per truth-table row, stopping at the first row whose output
              // disagrees.
              for (std::size_t r = 0; r < (std::size_t{1} << m) && ok; ++r) {
                std::vector<int> init(static_cast<std::size_t>(n), 0);
                for (int j = 0; j < m; ++j) {
                  // Each input starts at the gate row's 0 or 1 times the circuit's weight from
                  // that input to this output.
                  init[static_cast<std::size_t>(inputs[static_cast<std::size_t>(j)])] =
                      static_cast<int>(gate.rows[r][static_cast<std::size_t>(j)] *
                                       circuit.weights[o][inputs[static_cast<std::size_t>(j)]]);
                }
                // Every enzyme of the circuit starts at 2, and necessary species start at 1000000.
                for (const EquationRow *row : circuit.equations)
                  init[static_cast<std::size_t>(row->enzyme)] = 2;
                for (int e : nec) init[static_cast<std::size_t>(e)] = 1000000;
                std::vector<int> firings;
                const std::vector<int> result = referenceRun(circuit.equations, init, sumMode, firings);
                ++simulations;
                // The output counts as on at 10 or more; it must equal whether the row expects
                // exactly 1.
                ok = (result[static_cast<std::size_t>(o)] >= 10.0) ==
                     (gate.rows[r][static_cast<std::size_t>(m)] == 1);
              }
              if (ok) {
                // Every gate that matches is recorded with the circuit's full row set, and
                // dominance then decides whether it stays.
                record(gateKey(inputs, o), {gate.name, nec, abs, fork,
                                            RowSet(circuit.equations.begin(), circuit.equations.end())});
              }
            }
          }
        });
      }
    }
  }
};

TEST(GateEvaluator, AgreesWithTheWrittenProcedureOnRandomCircuits) {
  std::mt19937 random(11);
  const GateLibraryShare library = builtinShare();
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const int enzymes = 3, species = 3 + static_cast<int>(random() % 4);
    const int n = enzymes + species;
    RowBook book(n);
    const bool allowFork = random() % 2, sumMode = random() % 2;
    book.evaluator().setLibrary(library);
    book.evaluator().allowFork = allowFork;
    book.evaluator().sumMode = sumMode;
    const auto speciesCode = [&] {
      return enzymes + static_cast<int>(random() % static_cast<unsigned>(species));
    };
    std::vector<const EquationRow *> all;
    for (int e = 0; e < enzymes; ++e) {
      // Each enzyme gets one two-substrate reaction, and sometimes an inhibition row and a second
      // reaction; species may repeat, so shared substrates and forks arise.
      all.push_back(book.reaction(e, {speciesCode(), speciesCode()}, {speciesCode()}));
      if (random() % 2) all.push_back(book.inhibition(e, speciesCode(), {speciesCode()}));
      if (random() % 3 == 0) all.push_back(book.reaction(e, {speciesCode()}, {speciesCode()}));
    }
    Reference reference;
    // A few circuits over the same rows, so that records of different circuits meet in the groups.
    for (int k = 0; k < 3; ++k) {
      std::vector<const EquationRow *> rows;
      for (const EquationRow *row : all) {
        if (k == 0 || random() % 2) rows.push_back(row);
      }
      // Two separate circuits over the same rows, so the evaluator's records and the reference's
      // records never share a Circuit.
      Circuit mine(rows, *book.search), theirs(rows, *book.search);
      book.evaluator().testCircuit(mine, *book.search, nullptr);
      reference.test(theirs, library, allowFork, sumMode, n);
    }
    std::map<std::string, std::vector<Seen>> expected;
    for (const auto &g : reference.groups) {
      for (const Reference::Rec &r : g.second)
        expected[g.first].push_back({r.type, r.necessary, r.absent, r.fork});
    }
    EXPECT_EQ(groups(*book.search), expected);
    // The counts must match exactly as well, so both must stop at the same first mismatch and skip
    // the same fork assignments.
    EXPECT_EQ(book.evaluator().assignmentsTried, reference.tried);
    EXPECT_EQ(book.evaluator().simulations, reference.simulations);
  }
}

}  // namespace
}  // namespace evaluator_test
