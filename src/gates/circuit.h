// A candidate circuit of the gate extraction: a handful of equation rows of one run, the species they
// classify, the candidate inputs and input weights of each output, and a discrete token simulation.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gates/equation_row.h"

class CircuitSearch;
class FoundGate;

class Circuit {
 public:
  // The rows stay with the search; the circuit only refers to them.
  Circuit(const std::vector<const EquationRow *> &equations, const CircuitSearch &search);

  // The candidate inputs of an output.
  std::set<int> predecessors(int output) const;
  // The species that can feed an output (used by the weight tables).
  std::set<int> upstreamSet(int output) const;
  // Fills weights: the tokens each candidate input needs for its output to reach target.
  void buildTables(double target);

  // Fires the rows in synchronous steps from initialCounts (indexed by element code, at least
  // elementCount entries; missing ones count 0) and returns the final counts of every element code.
  std::vector<int> simulate(const std::vector<int> &initialCounts, bool sumMode);

  // The circuit as text for the run log; each found gate's key also goes to standard output.
  std::string print() const;

  // The simulation works on the circuit's own elements only: local index k stands for the k-th
  // smallest code of elements. Codes that no row touches keep their count anyway.
  int localSize() const { return static_cast<int>(localCodes_.size()); }
  int localIndex(int code) const;  // -1 when no row of the circuit touches code
  int localCode(int local) const { return localCodes_[static_cast<std::size_t>(local)]; }
  // Runs the simulation in place on counts, which hold one entry per local index. With watch >= 0 it
  // stops as soon as counts[watch] reaches level: callers watch only a code that no row consumes, whose
  // count can then only grow.
  void simulateCounts(bool sumMode, int watch = -1, int level = 0);
  // Whether some row consumes the element (-1 or -2).
  bool consumedByAnyRow(int local) const;
  // Flags by local index: the elements whose initial count can change the final count of output. They
  // are the elements read (-1, -2, 2) by the rows that produce output and by every row that changes an
  // element read by one of those rows, and so on; no other row can alter their course.
  std::vector<char> influencingElements(int outputLocal) const;

  std::vector<const EquationRow *> equations;     // in the order the search gave them
  std::set<int> inputs;                           // consumed by some row, produced by none
  std::set<int> outputs;                          // produced by some row, consumed by none
  std::set<int> elements;                         // non-zero in some row, enzymes included
  std::set<int> substrates;                       // consumed (-1) by some row
  std::set<int> sharedSubstrates;                 // consumed by two or more rows
  std::set<int> enzymes;                          // the enzyme code of every row
  int maxFirings = 20;                            // rows + 20: the most firings of one row in one simulation
  std::vector<int> consumed, produced, counts;    // work arrays, by local index (localSize entries)
  std::vector<int> firings;                       // per row
  std::map<int, std::set<int>> predecessorSets;   // candidate inputs by output
  std::map<int, std::map<int, double>> weights;   // by output; a missing entry weighs 0.0
  const CircuitSearch *search = nullptr;          // not owned
  std::map<std::string, FoundGate *> foundGates;  // by gate key; owned by the search

 private:
  // A row in local indices: [subBegin, inhBegin) consumed at -1, [inhBegin, catBegin) consumed at -2,
  // [catBegin, prodBegin) catalysts, [prodBegin, end) produced.
  struct LocalRow {
    int subBegin, inhBegin, catBegin, prodBegin, end;
  };

  int value(std::size_t row, int local) const { return matrix_[row * localCodes_.size() + local]; }
  std::vector<char> closure(int output, bool predecessorRule) const;

  std::vector<int> localCodes_;  // elements, ascending
  std::vector<int> matrix_;      // rows x local elements: each row's coefficients
  std::vector<LocalRow> localRows_;
  std::vector<int> localTerms_;
  std::vector<int> touched_;  // local indices changed in the current step
  std::vector<int> fired_;    // rows firing in the current step
  static constexpr char kConsumedCondition = 1, kCatalystCondition = 2;
  std::vector<char> conditions_;  // per local index: which enabling tests read it
};
