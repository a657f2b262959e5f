// Hand-made equation rows registered in a search the way the search registers its own, so that circuits,
// the evaluator and the enumeration can be tested on exactly the rows a case needs.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gates/circuit.h"
#include "gates/circuit_search.h"
#include "gates/equation_row.h"
#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"

class RowBook {
 public:
  // elementCount codes; reactionsPerGate as in the search.
  explicit RowBook(int elementCount, unsigned reactionsPerGate = 3) {
    search = std::make_unique<CircuitSearch>(reactionsPerGate, 1, 1, nullptr);
    search->elementCount = elementCount;
  }
  ~RowBook() { search.reset(); }

  // A row of enzyme code enzyme with the given (code, coefficient) terms. The first row of a code that
  // holds its catalyst (2) becomes the code's primary row.
  const EquationRow *row(int enzyme, const std::vector<std::pair<int, int>> &terms) {
    auto made = std::make_unique<EquationRow>();
    made->id = static_cast<int>(rows_.size());
    made->enzyme = enzyme;
    made->values.assign(static_cast<std::size_t>(search->elementCount), 0);
    for (const auto &t : terms) made->values[static_cast<std::size_t>(t.first)] = t.second;
    for (int c = 0; c < search->elementCount; ++c) {
      if (made->values[static_cast<std::size_t>(c)])
        made->terms.emplace_back(c, made->values[static_cast<std::size_t>(c)]);
    }
    const EquationRow *row = made.get();
    rows_.push_back(std::move(made));
    auto &list = search->equationsByEnzyme[enzyme];
    bool standard = false;
    for (const auto &t : terms) standard = standard || t.second == 2;
    bool hasPrimary = false;
    for (const EquationRow *r : list) hasPrimary = hasPrimary || (*r)[enzyme] == 2;
    if (standard && !hasPrimary) search->primaryEquations.push_back(row);
    list.push_back(row);
    search->availableEquations.insert(row);
    search->equationEnzyme[row] = enzyme;
    return row;
  }

  // Standard row: substrates at -1, products at +1, the enzyme at 2.
  const EquationRow *reaction(int enzyme, const std::vector<int> &substrates,
                              const std::vector<int> &products) {
    std::vector<std::pair<int, int>> terms;
    for (int s : substrates) terms.emplace_back(s, -1);
    for (int p : products) terms.emplace_back(p, 1);
    terms.emplace_back(enzyme, 2);
    return row(enzyme, terms);
  }

  // Inhibitory row: products at +1, the inhibitor at -1, the enzyme at -2.
  const EquationRow *inhibition(int enzyme, int inhibitor, const std::vector<int> &products) {
    std::vector<std::pair<int, int>> terms;
    for (int p : products) terms.emplace_back(p, 1);
    terms.emplace_back(inhibitor, -1);
    terms.emplace_back(enzyme, -2);
    return row(enzyme, terms);
  }

  void pairReverse(int forward, int reverse) {
    search->reverseCodes[forward] = reverse;
    search->reverseCodes[reverse] = forward;
  }

  GateEvaluator &evaluator() { return *search->evaluator; }

  // Declared after the rows so that the search goes first.
 private:
  std::vector<std::unique_ptr<EquationRow>> rows_;

 public:
  std::unique_ptr<CircuitSearch> search;
};

// The built-in library, all gates (one run).
inline GateLibraryShare builtinShare(int runCount = 1, int runIndex = 1) {
  return readGateLibraryShare(libraryTextLines(builtinGateLibrary), runCount, runIndex);
}

// A library of one group of one-input gates given as name and expected outputs for inputs 0 and 1.
inline GateLibraryShare oneInputShare(const std::vector<std::pair<std::string, std::vector<int>>> &gates) {
  GateLibraryShare share;
  share.groupInputs.push_back(1);
  share.groupGates.emplace_back();
  for (const auto &g : gates) {
    LogicGate gate;
    gate.name = g.first;
    gate.rows = {{0, g.second.at(0)}, {1, g.second.at(1)}};
    share.groupGates.back().push_back(gate);
  }
  return share;
}

// Stepping one synchronous step at a time over whole rows, as the simulation is defined.
inline std::vector<int> referenceRun(const std::vector<const EquationRow *> &rows, std::vector<int> counts,
                                     bool sumMode, std::vector<int> &firings) {
  const std::size_t n = counts.size();
  const int maxFirings = static_cast<int>(rows.size()) + 20;
  firings.assign(rows.size(), 0);
  for (;;) {
    std::vector<int> consumed(n, 0), produced(n, 0);
    bool fired = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      bool enabled = true;
      for (std::size_t e = 0; e < n; ++e) {
        const int v = rows[r]->values[e];
        if ((v == -1 || v == -2) && counts[e] <= 0) enabled = false;
        if (v == 2 && counts[e] != 2) enabled = false;
      }
      if (!enabled || firings[r] >= maxFirings) continue;
      ++firings[r];
      fired = true;
      for (std::size_t e = 0; e < n; ++e) {
        const int v = rows[r]->values[e];
        if (v == -1 || v == -2) ++consumed[e];
        if (v == 1) ++produced[e];
      }
    }
    for (std::size_t e = 0; e < n; ++e) {
      if (sumMode) {
        counts[e] += produced[e] - consumed[e];
      } else {
        counts[e] += (produced[e] != 0) - (consumed[e] != 0);
      }
    }
    if (!fired) return counts;
  }
}
