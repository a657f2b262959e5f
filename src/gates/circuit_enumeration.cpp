// Circuit enumeration: one primary circuit per enzyme code, grown one enzyme code at a time by the
// enzymes whose rows touch it, up to the search's reactions-per-gate limit.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gates/circuit.h"
#include "gates/circuit_search.h"
#include "gates/gate_evaluator.h"

namespace {

const char *const kRecursiveDepth =
    "profondeur r\xe9"
    "cursive : ";
const char *const kPrimaryUsed =
    "Equation primaires utilis\xe9"
    "es : ";

// Walks the extension steps. The rows still usable are kept as one flag per row instead of a copied set
// per step: a step removes the rows of each candidate as it handles it and puts back exactly those
// rows before it returns, which is what handing every step its own copy amounts to. An index from
// element code to the rows touching it lets a step look only at the rows around its parent.
class Enumerator {
 public:
  Enumerator(CircuitSearch &search, std::ostream *log) : search_(search), log_(log) {
    std::size_t rowIds = 0;
    for (const auto &row : search.rows()) rowIds = std::max(rowIds, static_cast<std::size_t>(row->id) + 1);
    for (const auto &entry : search.equationEnzyme) {
      rowIds = std::max(rowIds, static_cast<std::size_t>(entry.first->id) + 1);
    }
    available_.assign(rowIds, 0);
    const std::size_t codes = static_cast<std::size_t>(std::max(search.elementCount, 0));
    rowsByElement_.resize(codes);
    for (const auto &entry : search.equationEnzyme) {
      for (const auto &term : entry.first->terms) {
        if (term.second != 0 && term.first >= 0 && static_cast<std::size_t>(term.first) < codes) {
          rowsByElement_[static_cast<std::size_t>(term.first)].push_back(entry.first);
        }
      }
    }
  }

  void setAvailable(const RowSet &rows) {
    std::fill(available_.begin(), available_.end(), 0);
    for (const EquationRow *row : rows) mark(row, 1);
  }

  void mark(const EquationRow *row, char value) {
    const auto id = static_cast<std::size_t>(row->id);
    if (id < available_.size()) available_[id] = value;
  }

  bool isAvailable(const EquationRow *row) const {
    const auto id = static_cast<std::size_t>(row->id);
    return id < available_.size() && available_[id];
  }

  int enzymeOf(const EquationRow *row) const {
    auto found = search_.equationEnzyme.find(row);
    return found == search_.equationEnzyme.end() ? 0 : found->second;
  }

  void test(Circuit &circuit) {
    if (search_.evaluator) search_.evaluator->testCircuit(circuit, search_, log_);
  }

  void extend(const Circuit &parent);

 private:
  CircuitSearch &search_;
  std::ostream *log_;
  std::vector<char> available_;                                  // by row id
  std::vector<std::vector<const EquationRow *>> rowsByElement_;  // by element code
};

void Enumerator::extend(const Circuit &parent) {
  ++search_.depth;
  ++search_.circuitCount;
  if (log_) {
    *log_ << "\n"
          << kRecursiveDepth << search_.depth << "\n"
          << "compteur de circuit " << search_.circuitCount;
  }

  // Candidates: the enzyme codes with a usable row that touches an element of the parent, unless the
  // parent already holds the other direction of the same reaction.
  std::set<int> candidates;
  for (int code : parent.elements) {
    if (code < 0 || static_cast<std::size_t>(code) >= rowsByElement_.size()) continue;
    for (const EquationRow *row : rowsByElement_[static_cast<std::size_t>(code)]) {
      if (!isAvailable(row)) continue;
      const int enzyme = enzymeOf(row);
      auto reverse = search_.reverseCodes.find(enzyme);
      if (reverse != search_.reverseCodes.end() && parent.enzymes.count(reverse->second)) continue;
      candidates.insert(enzyme);
    }
  }
  if (log_) {
    *log_ << "\n"
          << "Eq disp ";
    for (int code : candidates) *log_ << code << ", ";
    *log_ << "\n";
  }

  std::vector<const EquationRow *> removed;
  for (int code : candidates) {
    std::vector<const EquationRow *> rows = parent.equations;
    for (const EquationRow *row : search_.equationsByEnzyme[code]) {
      rows.push_back(row);
      // Removed for the later candidates of this step too: no sibling circuit holds this code again.
      if (isAvailable(row)) {
        mark(row, 0);
        removed.push_back(row);
      }
    }
    Circuit child(rows, search_);
    // Only the log reads a circuit's list of gates.
    if (log_) child.foundGates = parent.foundGates;
    test(child);
    if (log_)
      *log_ << "\n"
            << "Creation Secondaire " << child.print();
    if (child.enzymes.size() < search_.reactionsPerGate) extend(child);
  }
  for (const EquationRow *row : removed) mark(row, 1);
  --search_.depth;
}

}  // namespace

void CircuitSearch::createPrimaryCircuits(std::ostream *log) {
  Enumerator enumerator(*this, log);
  enumerator.setAvailable(availableEquations);
  const std::size_t primaries = primaryEquations.size();
  for (std::size_t k = 0; k < primaries; ++k) {
    auto found = equationEnzyme.find(primaryEquations[k]);
    const int code = found == equationEnzyme.end() ? 0 : found->second;
    const std::vector<const EquationRow *> rows = equationsByEnzyme[code];
    // For good: the circuits of the later primary rows never hold this enzyme code.
    for (const EquationRow *row : rows) {
      availableEquations.erase(row);
      enumerator.mark(row, 0);
    }
    Circuit circuit(rows, *this);
    enumerator.test(circuit);
    if (log) *log << "\nCreation Primaire " << circuit.print();
    enumerator.extend(circuit);
    if (log) *log << "\n" << kPrimaryUsed << (k + 1) << "/" << primaries << "\n\n\n\n";
  }
}

void CircuitSearch::createSecondaryCircuits(const Circuit &parent, RowSet available, std::ostream *log) {
  Enumerator enumerator(*this, log);
  enumerator.setAvailable(available);
  enumerator.extend(parent);
}
